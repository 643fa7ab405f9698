// Any bytes as a keyword set file of `import-keywords`: parsing must never crash; a file it accepts
// gives keywords that fit their record, found again when they are written one a line.
#include "EntryCheck.h"
#include "KeywordSetFile.h"
#include "RuleFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rules::KeywordSet set = rules::ParseKeywordSet(text);
    if (!LooksLikeText(text) && (set.errors.size() != 1 || !set.keywords.empty()))
        std::abort();   // a file that is no text gives one error and nothing else
    if (!set.errors.empty())
        return 0;
    size_t lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    if (set.keywords.size() > lines)
        std::abort();
    std::string written;
    for (const std::string& keyword : set.keywords) {
        if (keyword.empty() || keyword[0] == '#' ||
            CheckEntry(keyword, kScanKeywords.recordWidth).fault != EntryFault::None)
            std::abort();
        written += keyword + "\r\n";
    }
    const rules::KeywordSet again = rules::ParseKeywordSet(written);
    if (!again.errors.empty() || again.keywords != set.keywords)
        std::abort();
    return 0;
}
