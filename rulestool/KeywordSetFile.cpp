#include "KeywordSetFile.h"

#include "Mbcs.h"
#include "PathText.h"

namespace rules {

std::vector<std::string> KeywordsOfSetFile(const std::string& text)
{
    std::vector<std::string> keywords;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = policy::TrimSpace(std::string_view(text).substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line[0] != '#')
            keywords.emplace_back(line);
    }
    return keywords;
}

std::string WithKeywordScriptTypes(const std::vector<std::string>& types)
{
    std::string text;
    for (const std::string& type : types)
        text += type + "\r\n";
    for (const char* needed : kKeywordScriptTypes) {
        bool present = false;
        for (const std::string& type : types) {
            const std::string normalised = policy::NormaliseType(type);
            present = present || normalised == needed;
        }
        if (!present)
            text += std::string(needed) + "\r\n";
    }
    return text;
}

} // namespace rules
