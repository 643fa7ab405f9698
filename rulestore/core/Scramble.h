#pragma once
#include <cstddef>

// XORs every byte with every character of the key in turn; its own inverse. Returns 0 and
// changes nothing for a null buffer, a zero length or a null or empty key.
int ScrambleBuffer(const char* key, unsigned char* buffer, size_t length);
