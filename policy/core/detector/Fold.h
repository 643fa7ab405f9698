// Constant folding of what shells use to hide names: decoders applied to known text.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace policy::detector {

std::string Base64Decode(std::string_view text);
std::string Rot13(std::string_view text);
std::string HexDecode(std::string_view text);
std::string UrlDecode(std::string_view text);
// &amp;, &lt;, &gt;, &quot;, &apos; and character codes below 256 (&#97;, &#x61;).
std::string DecodeEntities(std::string_view text);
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
// Most numbers of a page: up to seven decimal digits with no zero in front, whose value NumberOf() gives
// and whose text is what std::to_string() writes for it. Nothing for any other.
inline std::optional<long long> ShortDecimal(std::string_view text) {
    if (text.empty() || text.size() > 7 || (text[0] == '0' && text.size() > 1))
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
// PHP's base_convert(): the digits in base `from` written in base `to` (2 to 36); nothing past 64 bits.
std::optional<std::string> BaseConvert(std::string_view digits, int from, int to);
// PHP's strtr() with pairs: at each place the longest key that matches is replaced, and the text
// put in is not looked at again.
std::string TranslatePairs(std::string_view text, const std::vector<std::pair<std::string, std::string>>& pairs);
// PHP's trim() with a list of characters ("a..z" a range).
std::string TrimChars(std::string_view text, std::string_view chars, bool left, bool right);
// A PHP "..." text with its variables ($a, {$a}, ${a}), the `names` in the order written, replaced by their
// `values`; nothing when a variable is written any other way ($a[0], $a->b, {$a['k']}).
std::optional<std::string> Interpolate(std::string_view text, const std::vector<std::string>& names,
                                       const std::vector<std::string>& values);
// Looks like an encoded payload: long, and almost all base64 or hex characters.
bool LooksEncoded(std::string_view text, size_t fullLength);
// A native program (a Windows PE or an ELF) written out in a literal: raw, in hex ('0x4d5a...') or in
// base64 ('TVqQ...').
bool HoldsProgram(std::string_view text, size_t fullLength);

} // namespace policy::detector
