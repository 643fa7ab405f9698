// A file's content as the guard knows it: its SHA-256.
#pragma once
#include "Sha256.h"

#include <string>

namespace guard {

using Digest = Sha256Digest;

// The digest of 64 hexadecimal digits (ToHex's form); false for any other text.
bool DigestFromHex(const std::string& hex, Digest& digest);

} // namespace guard
