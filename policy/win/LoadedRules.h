// The twelve rule list files read once, as the filter reads them, and handed to the engine in drive
// form: what the rules tool and the guard decide with.
#pragma once
#include "RuleFiles.h"
#include "RuleListCodec.h"
#include "RuleSet.h"

#include <array>
#include <string>

namespace policy {

struct LoadedList {
    const RuleFile* file = nullptr;
    std::string path;          // where it was read from
    DecodedRuleList stored;    // as stored: directories in device form
    std::string raw;           // the file's bytes as read (empty when missing or unreadable)
};

struct LoadedRules {
    std::array<LoadedList, kListCount> lists;
    RuleSet rules;   // the same entries, directories in drive form where a volume has a letter
};

// Reads the twelve files from folder (kRuleFolder of the product by default).
LoadedRules LoadRules(const char* folder = nullptr);

} // namespace policy
