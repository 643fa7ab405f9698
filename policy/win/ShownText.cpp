/*
 * Converts between UTF-8, UTF-16 and code page 936 text, with ^ as the escape sign. Shown tries a
 * plain conversion first and escapes only when that would lose something or the text holds a ^.
 * WideFromShown goes the other way and undoes the escapes. CodePageBytes decides for both the
 * whole text and single characters whether the conversion is exact.
 */
#include "ShownText.h"

#include "Mbcs.h"
#include "Utf8Text.h"

#include <windows.h>

namespace policy {

namespace {
constexpr UINT kCodePage = 936;

std::wstring Wide(const std::u16string& units) { return std::wstring(units.begin(), units.end()); }

// Code page 936 bytes of wide text; false when a character has no exact place there.
bool CodePageBytes(const wchar_t* text, int length, std::string& out)
{
    BOOL lossy = FALSE;
    // This first call only measures and reports loss. Without WC_NO_BEST_FIT_CHARS a lookalike
    // could replace a character and pass as exact. Empty text measures 0 and so returns false,
    // with out untouched.
    const int size = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return false;
    out.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text, length, &out[0], size, nullptr, nullptr);
    return true;
}

bool Representable(uint32_t code)
{
    if (code > 0xFFFF)
        return false;   // code page 936 holds nothing beyond the first plane
    const wchar_t unit = static_cast<wchar_t>(code);
    std::string bytes;
    return CodePageBytes(&unit, 1, bytes);
}
}

std::string Utf8FromCodePage936(std::string_view text)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return std::string();
    const int length = MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    const std::u16string units(wide.begin(), wide.end());
    return Utf8FromUtf16(units.data(), units.size());
}

std::string Shown(std::string_view utf8)
{
    const std::wstring wide = Wide(Utf16FromUtf8(utf8));
    std::string bytes;
    // A ^ forces the escaping path even when every character fits, because it must be doubled to
    // read back as itself: a^b becomes a^^b. Empty text also takes that path and comes out empty.
    if (utf8.find('^') == std::string_view::npos && CodePageBytes(wide.data(), static_cast<int>(wide.size()), bytes))
        return bytes;
    const std::wstring escaped = Wide(Utf16FromUtf8(EscapeUnrepresentable(utf8, Representable)));
    CodePageBytes(escaped.data(), static_cast<int>(escaped.size()), bytes);
    return bytes;
}

std::string ShownCodePage936(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Steps by whole characters, because the second byte of a double-byte character can be
        // 0x5E, the code of ^. The bytes 81 5E are one character and stay as they are. The length
        // must be at least 1 for the loop to advance.
        const size_t length = mbcs::CharLength(text.data(), text.size(), i);
        if (length == 1 && text[i] == '^')
            out += '^';
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string ShownEntry(const RuleEntry& entry)
{
    return entry.list == ListId::ScanKeywords ? ShownCodePage936(entry.text) : Shown(entry.text);
}

std::wstring WideFromShown(std::string_view shown, bool keepLoneSurrogates)
{
    if (shown.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(kCodePage, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kCodePage, 0, shown.data(), static_cast<int>(shown.size()), &wide[0], length);
    // Every escape begins with ^, so text without one needs no unescaping.
    if (wide.find(L'^') == std::wstring::npos)
        return wide;
    return Wide(UnescapeShown(std::u16string(wide.begin(), wide.end()), keepLoneSurrogates));
}

} // namespace policy
