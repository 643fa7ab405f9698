// Paths inside the engine, the guard and the tools are UTF-8; names Windows allows that UTF-16 cannot
// pair (a lone surrogate) are kept as WTF-8 does: the surrogate encoded as if it were a character, so
// that every name goes to UTF-16 and back unchanged.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace policy {

// The character that starts at text[i] and its length in bytes. A byte that begins no well-formed
// sequence is taken alone and false returned (code is then the byte's value).
bool DecodeUtf8(std::string_view text, size_t i, uint32_t& code, size_t& length);
void AppendUtf8(std::string& out, uint32_t code);

std::string Utf8FromUtf16(const char16_t* text, size_t length);
// A byte that begins no sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// The character as NTFS compares names: simple one-to-one upper-casing of letters outside ASCII
// (Latin, Greek, Cyrillic, Armenian, Georgian, fullwidth Latin...); ASCII is left to the caller.
uint32_t UpperCase(uint32_t code);

// A name or path folded for comparison: ASCII letters lowered, other letters upper-cased as NTFS
// does; bytes that begin no character are kept as they are.
std::string FoldName(std::string_view text);
// Orders as the folded texts would, without making them; 0 when FoldName gives the same for both.
int CompareFolded(std::string_view a, std::string_view b);

// Text shown where only some characters can be written (a code page 936 log): each character the
// target cannot hold becomes ^{HEX} (its code point), and ^ itself becomes ^^. Unambiguous, so
// ShownToUtf16 gives the text back.
std::string EscapeUnrepresentable(std::string_view utf8, const std::function<bool(uint32_t)>& representable);
// Undoes EscapeUnrepresentable on text read back; a lone surrogate stays escaped unless kept.
std::u16string UnescapeShown(std::u16string_view text, bool keepLoneSurrogates);

} // namespace policy
