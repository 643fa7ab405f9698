/*
 * Converts between UTF-8 and UTF-16, folds names for comparison and escapes text for a narrower
 * character set. DecodeUtf8 is the base of the UTF-8 readers: it gives a length even on failure,
 * so their loops move on by it and cannot stall on bad bytes. UpperCase looks up a sorted table of
 * ranges; FoldName and CompareFolded both build on it and have to fold alike.
 */
#include "Utf8Text.h"

#include <algorithm>
#include <cstdio>

namespace policy {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
bool IsSurrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// A run of characters with one common distance to their upper case. The ranges must be sorted by
// first and must not overlap, because UpperCase finds its range by binary search.
struct UpperRange {
    uint16_t first;
    uint16_t last;
    int32_t delta;
    uint8_t stride;   // 2 where upper and lower case alternate
};

// Every character of the Basic Multilingual Plane outside ASCII whose simple upper case is one
// other character outside ASCII (NTFS compares UTF-16 units, so nothing above U+FFFF folds).
constexpr UpperRange kUpper[] = {
#include "UpperCaseRanges.inc"
};

} // namespace

// A surrogate encoded in three bytes is accepted, as WTF-8 needs, so callers that mind test
// IsSurrogate themselves. The caller must pass an i inside text.
bool DecodeUtf8(std::string_view text, size_t i, uint32_t& code, size_t& length)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    code = b;
    length = 1;
    if (b < 0x80)
        return true;
    size_t need;
    uint32_t min;
    // C0 and C1 could only begin an overlong form of ASCII, and F5 upward would pass U+10FFFF, so
    // none of them begins a sequence.
    if (b >= 0xC2 && b <= 0xDF) { need = 1; min = 0x80; code = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { need = 2; min = 0x800; code = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { need = 3; min = 0x10000; code = b & 0x07; }
    else { code = b; return false; }
    uint32_t value = code;
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i + k]))) {
            code = b;
            return false;
        }
        // E4 B8 AD: the value starts as 0x04, becomes 0x138 with B8 and 0x4E2D with AD.
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // Refuses overlong forms such as E0 80 80, which would give a character a second spelling, and
    // F4 90 80 80, which comes to 0x110000.
    if (value < min || value > 0x10FFFF) {
        code = b;
        return false;
    }
    code = value;
    length = need + 1;
    return true;
}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf8FromUtf16(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00: 0x3D << 10 is 0xF400, and with 0x200 and 0x10000 added it is U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        AppendUtf8(out, code);   // a lone surrogate as three bytes, as WTF-8 keeps it
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t code;
        size_t length;
        // Length is 1 on failure, so a run of three bad bytes becomes three U+FFFD.
        if (!DecodeUtf8(text, i, code, length))
            code = 0xFFFD;
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

uint32_t UpperCase(uint32_t code)
{
    if (code < 0x80 || code > 0xFFFF)
        return code;
    const UpperRange* end = kUpper + sizeof(kUpper) / sizeof(kUpper[0]);
    // upper_bound gives the first range that starts after code, so the range before it is the sole
    // candidate; there is none if the result is the first range.
    const UpperRange* range =
        std::upper_bound(kUpper, end, code, [](uint32_t c, const UpperRange& r) { return c < r.first; });
    if (range == kUpper)
        return code;
    --range;
    // In a range with first 0x101 and stride 2, 0x103 is 2 away and folds, while 0x102 is 1 away
    // and is upper case already.
    if (code > range->last || (code - range->first) % range->stride != 0)
        return code;
    return static_cast<uint32_t>(static_cast<int32_t>(code) + range->delta);
}

std::string FoldName(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
            ++i;
            continue;
        }
        uint32_t code;
        size_t length;
        if (DecodeUtf8(text, i, code, length) && !IsSurrogate(code))
            AppendUtf8(out, UpperCase(code));
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

namespace {
// The folded character at text[i]; a byte that begins none is ordered after every character.
uint32_t FoldedAt(std::string_view text, size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        ++i;
        return (b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b;
    }
    uint32_t code;
    size_t length;
    const bool wellFormed = DecodeUtf8(text, i, code, length);
    i += length;
    // Lies above U+10FFFF, so a stray byte E9 (0x1100E9) cannot equal the character U+00E9.
    if (!wellFormed)
        return 0x110000 + b;
    return IsSurrogate(code) ? code : UpperCase(code);
}
}

int CompareFolded(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const uint32_t x = FoldedAt(a, i);
        const uint32_t y = FoldedAt(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter comes first.
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

std::string EscapeUnrepresentable(std::string_view utf8, const std::function<bool(uint32_t)>& representable)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code;
        size_t length;
        const bool wellFormed = DecodeUtf8(utf8, i, code, length);
        // A malformed byte is 0x80 or above, so it cannot be taken for '^' here.
        if (code == '^') {
            out += "^^";
        } else if (wellFormed && (code < 0x80 || (!IsSurrogate(code) && representable(code)))) {
            out.append(utf8.substr(i, length));
        } else {
            char escape[16];
            // U+1F600 becomes ^{1F600}, and a malformed byte becomes ^{FFFD}.
            std::snprintf(escape, sizeof(escape), "^{%X}", static_cast<unsigned>(wellFormed ? code : 0xFFFD));
            out += escape;
        }
        i += length;
    }
    return out;
}

std::u16string UnescapeShown(std::u16string_view text, bool keepLoneSurrogates)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'^' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == u'^') {
            out += u'^';
            ++i;
            continue;
        }
        // ^{HEX}: one to six hex digits naming a code point.
        uint32_t code = 0;
        size_t k = i + 1;
        bool ok = text[k] == u'{';
        size_t digits = 0;
        for (++k; ok && k < text.size() && text[k] != u'}'; ++k, ++digits) {
            const char16_t c = text[k];
            const int value = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            // digits counts those before this one, so a seventh digit fails; six hex digits cannot
            // overflow code.
            ok = value >= 0 && digits < 6;
            code = code * 16 + static_cast<uint32_t>(value < 0 ? 0 : value);
        }
        ok = ok && k < text.size() && digits > 0 && code <= 0x10FFFF && (keepLoneSurrogates || !IsSurrogate(code));
        // A '^' that begins no whole escape is kept, and the text after it is read as ordinary
        // text.
        if (!ok) {
            out += text[i];
            continue;
        }
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        // k stands on the closing brace, and the loop's ++i steps past it.
        i = k;
    }
    return out;
}

} // namespace policy
