// Any bytes as the rule set file of `import`: parsing must never crash; a file it accepts holds only
// entries their records can store as typed, and exporting what it read and reading that again gives
// the same lists.
#include "EntryCheck.h"
#include "RuleFiles.h"
#include "RuleText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Entries(const std::string& listText)
{
    std::vector<std::string> entries;
    for (size_t at = 0; at < listText.size();) {
        const size_t end = listText.find("\r\n", at);
        if (end == std::string::npos)
            std::abort();   // every entry ends in CR LF
        entries.push_back(listText.substr(at, end - at));
        at = end + 2;
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rules::ParsedRuleText parsed = rules::ParseRuleText(text);
    if (rules::ErrorsToShow(parsed.errors).size() > rules::kErrorsShown + 1)
        std::abort();
    if (!parsed.errors.empty())
        return 0;

    policy::RuleSet rules;
    for (int i = 0; i < policy::kListCount; ++i) {
        const auto& list = parsed.lists[static_cast<size_t>(i)];
        if (!list)
            continue;
        for (const std::string& entry : Entries(*list)) {
            if (entry.empty() || CheckEntry(entry, kAllRuleFiles[i]->recordWidth).fault != EntryFault::None)
                std::abort();
            rules[static_cast<policy::ListId>(i)].push_back(entry);
        }
    }
    const rules::ParsedRuleText again = rules::ParseRuleText(rules::FormatRuleText(rules, "fuzz"));
    if (!again.errors.empty())
        std::abort();
    for (size_t i = 0; i < parsed.lists.size(); ++i) {
        // A list without a section comes back as an empty section.
        const std::string expected = parsed.lists[i].value_or(std::string());
        if (!again.lists[i] || *again.lists[i] != expected)
            std::abort();
    }
    return 0;
}
