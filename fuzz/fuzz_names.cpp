// Any bytes as a name: UTF-16 to UTF-8 and back is exact, the escape reads back, and the ordering
// the baseline searches with agrees with the folded text the decisions compare.
#include "PathText.h"
#include "Utf8Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace policy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as UTF-16 units, lone surrogates and all.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::string utf8 = Utf8FromUtf16(units.data(), units.size());
    if (Utf16FromUtf8(utf8) != units)
        std::abort();

    // An escape for everything outside ASCII reads back to the same units.
    const std::string shown = EscapeUnrepresentable(utf8, [](uint32_t) { return false; });
    for (char c : shown)
        if (static_cast<unsigned char>(c) >= 0x80)
            std::abort();
    if (UnescapeShown(Utf16FromUtf8(shown), true) != units)
        std::abort();

    // Split the name in two: the order of the two agrees with their folded texts, both ways.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const size_t half = raw.size() / 2;
    const std::string a = raw.substr(0, half), b = raw.substr(half);
    const int order = CompareFolded(a, b);
    if ((order == 0) != (FoldName(a) == FoldName(b)) || order != -CompareFolded(b, a))
        std::abort();
    // Folding twice changes nothing more, and a folder covers itself in any case.
    if (FoldName(FoldName(raw)) != FoldName(raw))
        std::abort();
    const std::string dir = NormaliseDirectory(utf8);
    if (!dir.empty() && dir.find('\\') == std::string::npos && utf8.find_first_of(" \t\r\n\v\f") == std::string::npos &&
        !DirectoryCovers(dir, utf8))
        std::abort();
    return 0;
}
