/*
 * Feeds contents through one CNG hash object: the constructor opens provider and object, Update
 * takes the bytes, and Final gives the digest and leaves the object ready for the next content.
 * OneCall uses the provider alone, so it does not disturb a content that Update has begun.
 */
#include "CngSha256.h"

#include <algorithm>

namespace {
bool Succeeded(NTSTATUS status) { return status >= 0; }

// BCryptHashData takes a ULONG of bytes at a time.
constexpr size_t kLargestPiece = size_t(1) << 30;
}

CngSha256::CngSha256()
{
    if (!Succeeded(BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        m_algorithm = nullptr;
        return;
    }
    // The reusable flag lets BCryptFinishHash reset the object, so Update may follow Final
    // directly.
    if (!Succeeded(BCryptCreateHash(m_algorithm, &m_hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG)))
        m_hash = nullptr;
}

CngSha256::~CngSha256()
{
    if (m_hash)
        BCryptDestroyHash(m_hash);
    if (m_algorithm)
        BCryptCloseAlgorithmProvider(m_algorithm, 0);
}

bool CngSha256::Update(const void* data, size_t size)
{
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size) {
        // Keeps the cast to ULONG exact: 2.5 GiB goes in as 1, 1 and 0.5 GiB.
        const size_t piece = std::min(size, kLargestPiece);
        if (!Succeeded(BCryptHashData(m_hash, bytes, static_cast<ULONG>(piece), 0)))
            return false;
        bytes += piece;
        size -= piece;
    }
    return true;
}

bool CngSha256::Final(guard::Sha256Digest& digest)
{
    return Succeeded(BCryptFinishHash(m_hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
}

bool CngSha256::OneCall(const void* data, size_t size, guard::Sha256Digest& digest) const
{
    // Without the size check, a content of exactly 4 GiB would be cast to length 0.
    return m_algorithm && size <= 0xFFFFFFFFu &&
           Succeeded(BCryptHash(m_algorithm, nullptr, 0, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size),
                                digest.data(), static_cast<ULONG>(digest.size())));
}
