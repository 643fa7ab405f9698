#include "Mbcs.h"

#include <cstring>

namespace mbcs {

std::string FoldAsciiCase(const char* text, size_t length)
{
    std::string folded(text, length);
    for (size_t i = 0; i < length;) {
        size_t n = CharLength(text, length, i);
        if (n == 1)
            folded[i] = AsciiLower(text[i]);
        i += n;
    }
    return folded;
}

size_t FirstInvalidByte(const char* text, size_t length)
{
    for (size_t i = 0; i < length;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (!IsLeadByte(b) || i + 1 == length)
            return i;
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return i;
        i += 2;
    }
    return std::string::npos;
}

size_t FindAtBoundary(const char* text, size_t length, const char* needle, size_t needleLength, size_t from)
{
    if (needleLength == 0)
        return std::string::npos;
    for (size_t at = from; at + needleLength <= length; at += CharLength(text, length, at)) {
        if (text[at] == needle[0] && std::memcmp(text + at, needle, needleLength) == 0)
            return at;
    }
    return std::string::npos;
}

int ReplaceInto(const char* text, size_t length, const char* oldText, size_t oldLength, const char* newText,
                size_t newLength, std::string& out)
{
    int count = 0;
    size_t copied = 0;
    for (size_t at = FindAtBoundary(text, length, oldText, oldLength); at != std::string::npos;
         at = FindAtBoundary(text, length, oldText, oldLength, at + oldLength)) {
        out.append(text + copied, at - copied);
        out.append(newText, newLength);
        copied = at + oldLength;
        ++count;
    }
    out.append(text + copied, length - copied);
    return count;
}

namespace {
// Walks one text byte by byte, lowering the bytes that are single-byte characters.
class FoldingCursor {
public:
    FoldingCursor(const char* text, size_t length) : m_text(text), m_length(length) {}
    unsigned char At(size_t k)
    {
        unsigned char c = static_cast<unsigned char>(m_text[k]);
        if (k != m_nextStart)
            return c;
        size_t n = CharLength(m_text, m_length, k);
        m_nextStart = k + n;
        return n == 1 ? static_cast<unsigned char>(AsciiLower(static_cast<char>(c))) : c;
    }

private:
    const char* m_text;
    size_t m_length;
    size_t m_nextStart = 0;
};
}

int CompareNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    FoldingCursor ca(a, aLength), cb(b, bLength);
    size_t n = aLength < bLength ? aLength : bLength;
    for (size_t k = 0; k < n; ++k) {
        unsigned char x = ca.At(k), y = cb.At(k);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

} // namespace mbcs
