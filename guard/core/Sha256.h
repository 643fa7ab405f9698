// SHA-256 of content fed in pieces of any size. The guard names its baseline copies by it and
// compares content with them through it, so tampered content cannot be made to look unchanged.
#pragma once
#include "Sha256Blocks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace guard {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    explicit Sha256(Sha256BlockFunction blocks = Sha256BlocksBest());

    void Update(const void* data, size_t size);
    // The digest of everything fed since the start or the last Final; the hash then starts over.
    Sha256Digest Final();

private:
    void Restart();

    Sha256BlockFunction m_blocks;
    uint32_t m_state[8];
    uint8_t m_pending[64];   // the start of a block that is not whole yet
    size_t m_pendingSize;
    uint64_t m_length;   // bytes fed
};

Sha256Digest Sha256Of(const void* data, size_t size);

// 64 lower-case hexadecimal digits: the name of a baseline copy.
std::string ToHex(const Sha256Digest& digest);

} // namespace guard
