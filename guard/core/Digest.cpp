/*
 * Turns 64 hexadecimal digits of either case into 32 bytes; on false, the bytes before the bad
 * pair are already overwritten.
 */
#include "Digest.h"

namespace guard {

bool DigestFromHex(const std::string& hex, Digest& digest)
{
    if (hex.size() != 64)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < 32; ++i) {
        const int high = nibble(hex[2 * i]), low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // High digit first: "a3" gives 10 * 16 + 3 = 163.
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

} // namespace guard
