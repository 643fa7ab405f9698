#include "Scramble.h"

int ScrambleBuffer(const char* key, unsigned char* buffer, size_t length)
{
    if (!buffer || length == 0 || !key || !*key)
        return 0;
    // Every byte meets the same characters in the same order: one mask for the whole buffer.
    unsigned char mask = 0;
    for (const char* k = key; *k; ++k)
        mask ^= static_cast<unsigned char>(*k);
    for (size_t i = 0; i < length; ++i)
        buffer[i] ^= mask;
    return 1;
}
