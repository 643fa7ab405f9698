#include "Mbcs.h"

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

int CompareNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    std::string fa = FoldAsciiCase(a, aLength), fb = FoldAsciiCase(b, bLength);
    int c = fa.compare(fb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace mbcs
