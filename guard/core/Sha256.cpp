/*
 * Hashes content piece by piece: Update hands whole blocks to the chosen block function and keeps
 * the rest in m_pending, and Final pads that rest and reads the digest out of m_state. Between
 * calls m_pendingSize stays below 64, which Final relies on for its first padding byte.
 */
#include "Sha256.h"

#include "Sha256Constants.h"

#include <algorithm>
#include <cstring>

namespace guard {

Sha256BlockFunction Sha256BlocksBest()
{
    static const Sha256BlockFunction best =
        Sha256BlocksAccelerated() ? Sha256BlocksAccelerated() : Sha256BlocksPortable;
    return best;
}

Sha256::Sha256(Sha256BlockFunction blocks) : m_blocks(blocks)
{
    Restart();
}

void Sha256::Restart()
{
    std::copy(std::begin(kSha256Initial), std::end(kSha256Initial), m_state);
    m_pendingSize = 0;
    m_length = 0;
}

void Sha256::Update(const void* data, size_t size)
{
    if (!size)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_length += size;
    if (m_pendingSize) {
        // A block begun earlier is filled first, as blocks must be hashed in the order of the
        // bytes. With 60 pending and 10 fed, 4 complete the block and 6 become the new rest.
        const size_t taken = std::min(size, sizeof m_pending - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, bytes, taken);
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        if (m_pendingSize < sizeof m_pending)
            return;
        m_blocks(m_state, m_pending, 1);
        m_pendingSize = 0;
    }
    // Whole blocks straight from the caller's bytes, with no copy.
    const size_t whole = size / 64;
    if (whole)
        m_blocks(m_state, bytes, whole);
    m_pendingSize = size - whole * 64;
    if (m_pendingSize)
        std::memcpy(m_pending, bytes + whole * 64, m_pendingSize);
}

Sha256Digest Sha256::Final()
{
    // A one bit, zeros up to the last 8 bytes of a block, then the length in bits.
    const uint64_t bits = m_length * 8;
    m_pending[m_pendingSize++] = 0x80;
    // The length needs bytes 56 to 63. A rest of 55 bytes is 56 with the 0x80 and fits; a rest of
    // 56 becomes 57, so this block is closed with zeros and the length goes into another.
    if (m_pendingSize > 56) {
        std::memset(m_pending + m_pendingSize, 0, sizeof m_pending - m_pendingSize);
        m_blocks(m_state, m_pending, 1);
        m_pendingSize = 0;
    }
    std::memset(m_pending + m_pendingSize, 0, 56 - m_pendingSize);
    // Highest byte first, as SHA-256 reads its words: for 3 bytes fed, bits is 24 and only
    // m_pending[63] is not zero.
    for (int i = 0; i < 8; ++i)
        m_pending[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    m_blocks(m_state, m_pending, 1);

    Sha256Digest digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(m_state[i] >> (24 - 8 * j));
    Restart();
    return digest;
}

Sha256Digest Sha256Of(const void* data, size_t size)
{
    Sha256 hash;
    hash.Update(data, size);
    return hash.Final();
}

std::string ToHex(const Sha256Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(2 * digest.size(), '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}

} // namespace guard
