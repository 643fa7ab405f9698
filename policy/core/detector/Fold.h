// Constant folding of what shells use to hide names: decoders applied to known text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace policy::detector {

std::string Base64Decode(std::string_view text);
std::string Rot13(std::string_view text);
std::string HexDecode(std::string_view text);
std::string UrlDecode(std::string_view text);
std::string Lower(std::string_view text);
// Lower-cased into `out`, which has room for all of `text`: for short names, without an allocation.
inline std::string_view LowerInto(char* out, std::string_view text) {
    const char* const from = text.data();
    for (size_t k = 0; k < text.size(); ++k)   // through plain pointers, so that the loop vectorizes
        out[k] = static_cast<char>(from[k] | (static_cast<unsigned char>(from[k] - 'A') < 26 ? 0x20 : 0));
    return {out, text.size()};
}
// The value of a number as written in PHP, VB (&H41, &O101) or C (0x41).
std::optional<long long> NumberOf(std::string_view text);
// Looks like an encoded payload: long, and almost all base64 or hex characters.
bool LooksEncoded(std::string_view text, size_t fullLength);
// A native program (a Windows PE or an ELF) written out in a literal: raw, in hex ('0x4d5a...') or in
// base64 ('TVqQ...').
bool HoldsProgram(std::string_view text, size_t fullLength);

} // namespace policy::detector
