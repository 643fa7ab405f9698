// The SHA-256 compression of whole 64-byte blocks, portable and with the x86 SHA extensions.
// state holds the working hash A..H.
#pragma once
#include <cstddef>
#include <cstdint>

namespace guard {

using Sha256BlockFunction = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);

void Sha256BlocksPortable(uint32_t state[8], const uint8_t* blocks, size_t count);

// The block function with the SHA extensions, or nullptr where the processor has none.
Sha256BlockFunction Sha256BlocksAccelerated();

// The fastest block function this processor runs, chosen once.
Sha256BlockFunction Sha256BlocksBest();

} // namespace guard
