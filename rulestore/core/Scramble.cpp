#include "Scramble.h"

#include <cstdint>
#include <cstring>

int ScrambleBuffer(const char* key, unsigned char* buffer, size_t length)
{
    if (!buffer || length == 0 || !key || !*key)
        return 0;
    // Every byte meets the same characters in the same order: one mask for the whole buffer.
    unsigned char mask = 0;
    for (const char* k = key; *k; ++k)
        mask ^= static_cast<unsigned char>(*k);
    uint64_t wide = 0x0101010101010101ull * mask;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, buffer + i, 8);
        word ^= wide;
        std::memcpy(buffer + i, &word, 8);
    }
    for (; i < length; ++i)
        buffer[i] ^= mask;
    return 1;
}
