// What `check` finds in the twelve rule files: errors that make a file or an entry unusable, and
// warnings of rules that are too broad or cannot work. Plain code over what was read.
#pragma once
#include "RuleFiles.h"
#include "RuleListCodec.h"
#include "RuleSet.h"

#include <array>
#include <string>
#include <vector>

namespace rules {

struct ListToCheck {
    const RuleFile* file = nullptr;
    ListState state = ListState::Missing;
    std::string raw;                   // the file's bytes as read
    std::vector<std::string> stored;   // its entries as stored (directories in device form)
    std::vector<std::string> shown;    // the same entries in drive form, in the same order
};

struct VolumeFacts {
    std::string systemDriveRoot;       // such as "C:\"
    std::vector<std::string> devices;  // device names of the present volumes, each ending in "\"
};

enum class Severity { Error, Warning };

struct Finding {
    Severity severity;
    int list;              // index in kAllRuleFiles
    std::string message;   // code page 936
};

std::vector<Finding> CheckRuleFiles(const std::array<ListToCheck, policy::kListCount>& lists, const VolumeFacts& volumes);

// Keywords and runs of a file name shorter than this match far too much.
inline constexpr size_t kShortestUsefulRule = 4;

} // namespace rules
