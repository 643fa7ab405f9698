// The twelve rule lists as the engine takes them: entries as code page 936 bytes, directories in
// drive form (an entry still in device form simply matches no path).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace policy {

// In the order of the rule files (kAllRuleFiles).
enum class ListId {
    StrictMonitoredDirs,     // 0
    StrictAllowedTypes,      // 1 global white list of file types
    StrictAllowedDirs,       // 2
    StrictAllowedDirTypes,   // 3 types allowed inside the dirs of list 2; empty: every type
    RegularMonitoredDirs,    // 4
    RegularBlockedNames,     // 5 whole file names
    RegularBlockedParts,     // 6 runs of characters inside a file name
    RegularAllowedDirs,      // 7
    ScanMonitoredDirs,       // 8
    ScanScriptTypes,         // 9
    ScanKeywords,            // 10
    ScanAllowedPaths,        // 11 full directory or file names
};

inline constexpr int kListCount = 12;

// The rule file's name, such as "FileMonChkDir.dat".
const char* ListDisplayName(ListId list);

struct RuleSet {
    std::array<std::vector<std::string>, kListCount> lists;

    std::vector<std::string>& operator[](ListId list) { return lists[static_cast<size_t>(list)]; }
    const std::vector<std::string>& operator[](ListId list) const { return lists[static_cast<size_t>(list)]; }
};

} // namespace policy
