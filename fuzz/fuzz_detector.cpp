// The whole detector on any bytes, read as a .php, .asp or .aspx page (the first byte chooses):
// no failure, and the same finding whether the content comes in one block or in blocks of sizes
// the input chooses.
#include "ShellDetector.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Describe(const std::optional<policy::DetectorFinding>& f) {
    if (!f)
        return "clean";
    std::string text = f->rule + ' ' + f->family + ' ' + std::to_string(f->offset);
    for (const policy::DetectorStep& step : f->chain)
        text += '|' + std::to_string(step.line) + ' ' + step.text;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const char* const types[] = {"php", "asp", "aspx"};
    const char* type = types[data[0] % 3];
    const policy::ScriptLanguage language = policy::LanguageOfType(type);
    const uint8_t seed = data[1];
    data += 2;
    size -= 2;

    static policy::ShellDetector detector;
    detector.Reset(language, type);
    detector.Feed(data, size);
    const std::string whole = Describe(detector.Finish());

    detector.Reset(language, type);
    uint32_t state = seed | 1u;
    for (size_t at = 0; at < size;) {
        state = state * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (state >> 16) % 17, size - at);
        detector.Feed(data + at, n);
        at += n;
    }
    if (Describe(detector.Finish()) != whole)
        std::abort();
    return 0;
}
