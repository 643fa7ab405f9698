/*
 * Splits the text of a keyword file into keywords, keeping their order and any repeats.
 */
#include "KeywordFile.h"

#include "PathText.h"

namespace policy {

std::vector<std::string> ParseKeywordLines(const std::string& text)
{
    std::vector<std::string> keywords;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = TrimSpace(std::string_view(text).substr(start, end - start));
        if (!line.empty() && line.front() != '#')
            keywords.emplace_back(line);
        // Without a final newline end is the text size, so start passes it and the loop stops
        // after that last line.
        start = end + 1;
    }
    return keywords;
}

} // namespace policy
