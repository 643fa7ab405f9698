// Double-byte (code page 936) text helpers that do not depend on the machine's code page.
#pragma once
#include <cstddef>
#include <string>

namespace mbcs {

// A GBK lead byte: the first byte of a double-byte character.
inline bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Length in bytes of the character that starts at text[i] (1 or 2); a lead byte at the very end
// of the text stands alone.
inline size_t CharLength(const char* text, size_t length, size_t i)
{
    return (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
}

inline bool IsAsciiSpace(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Lowers the single-byte ASCII letters; the trail byte of a double-byte character is never one,
// even where its value is that of a letter (e.g. 0x81 0x41 stays as it is).
std::string FoldAsciiCase(const char* text, size_t length);

// Offset of the first occurrence of needle that begins a character, at or after byte from
// (which must begin a character); npos when there is none.
size_t FindAtBoundary(const char* text, size_t length, const char* needle, size_t needleLength, size_t from = 0);

// Appends text to out with every occurrence of oldText that begins a character replaced.
// Returns the number of replacements.
int ReplaceInto(const char* text, size_t length, const char* oldText, size_t oldLength, const char* newText,
                size_t newLength, std::string& out);

// Offset of the first byte that is not code page 936 text (a lone 0x80 or 0xFF, a lead byte without
// a trail byte of 0x40-0x7E or 0x80-0xFE); npos when every character is valid.
size_t FirstInvalidByte(const char* text, size_t length);

// Compares ignoring the case of single-byte ASCII letters only; -1, 0 or 1.
int CompareNoCase(const char* a, size_t aLength, const char* b, size_t bLength);

} // namespace mbcs
