// All twelve lists as one plain text file, for carrying a rule set from server to server:
//   # comment lines            only before the first section: inside one, "#" may begin a keyword
//   [FileMonChkDir.dat]        a section per list, named after its rule file
//   d:\home\web1\wwwroot       its entries, one a line, directories in drive form; blank lines skipped
// Code page 936, CR LF. A list without a section is left as it is by an import; a section without
// entries empties its list.
#pragma once
#include "RuleSet.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

std::string FormatRuleText(const policy::RuleSet& rules, const std::string& heading);

struct ParsedRuleText {
    // The list text of every list that has a section (entries each followed by CR LF).
    std::array<std::optional<std::string>, policy::kListCount> lists;
    // What makes the file unusable, with its line number: text before the first section, an
    // unknown section, a section given twice, an entry its record cannot hold as typed (too long,
    // a zero byte, not code page 936, a control byte); or one error for a file that
    // is not text at all.
    std::vector<std::string> errors;
};

ParsedRuleText ParseRuleText(const std::string& text);

// The error of one entry of a list ("" when it can be stored): the line number, the rule file's
// name, its record width.
std::string EntryError(std::string_view entry, size_t line, const char* fileName, int recordWidth);

// The errors as printed: the first kErrorsShown, then how many more there are.
inline constexpr size_t kErrorsShown = 20;
std::vector<std::string> ErrorsToShow(const std::vector<std::string>& errors);

} // namespace rules
