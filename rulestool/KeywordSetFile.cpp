/*
 * Turns the text of a keyword set into keywords and errors, and extends the script type list to go
 * with them. Parsing goes on after a bad line, so one run reports them all; the caller must look
 * at errors before it uses keywords.
 */
#include "KeywordSetFile.h"

#include "EntryCheck.h"
#include "Mbcs.h"
#include "PathText.h"
#include "RuleFiles.h"
#include "RuleText.h"
#include "RuleTextTexts.h"

namespace rules {

KeywordSet ParseKeywordSet(const std::string& text)
{
    KeywordSet set;
    if (!LooksLikeText(text)) {
        set.errors.push_back(kTextNotText);
        return set;
    }
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = policy::TrimSpace(std::string_view(text).substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::string error = EntryError(line, number, kScanKeywords.name, kScanKeywords.recordWidth);
        if (error.empty())
            set.keywords.emplace_back(line);
        else
            set.errors.push_back(std::move(error));
    }
    return set;
}

std::string WithKeywordScriptTypes(const std::vector<std::string>& types)
{
    std::string text;
    for (const std::string& type : types)
        text += type + "\r\n";
    // The present types are compared in normalised form but kept as they were typed. With an empty
    // list all the needed types are added.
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
