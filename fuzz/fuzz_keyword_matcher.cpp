// Random keywords and contents: the compiled matcher, fed in random blocks, must find exactly the
// match of the reference matcher.
#include "KeywordStream.h"
#include "ReferenceMatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // A small gap keeps the reference fast and the gap's edge within reach of short contents.
    const bool realGap = data[0] & 0x80;
    const size_t gap = realGap ? policy::kMaxKeywordGap : data[0] % 64;
    // Small blocks, or one large one that the matcher walks in lanes side by side.
    const bool wholeBlocks = data[1] & 0x80;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = rest.find('\0');
    if (split == std::string::npos)
        return 0;

    std::vector<std::string> keywords;
    for (size_t start = 0; start <= split && keywords.size() < 16;) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos || end > split)
            end = split;
        keywords.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    const std::string content = rest.substr(split + 1, realGap ? 512 : 4096);

    const policy::KeywordSet set(keywords, gap);
    policy::KeywordStream stream(set);
    // A stale start: the stream must forget it on Reset.
    stream.Feed(content.data(), content.size() / 2);
    stream.Reset();
    const size_t block = wholeBlocks ? std::max<size_t>(content.size(), 1) : data[1] % 64 + 1;
    for (size_t at = 0; at < content.size(); at += block)
        stream.Feed(content.data() + at, std::min(block, content.size() - at));

    const std::optional<policy::KeywordMatch> expected = policy::ReferenceFindKeyword(keywords, content, gap);
    const std::optional<policy::KeywordMatch>& found = stream.Match();
    if (expected.has_value() != found.has_value())
        std::abort();
    if (expected && (expected->keyword != found->keyword || expected->offset != found->offset))
        std::abort();
    return 0;
}
