// The twelve rule list files read once, as the filter reads them, and handed to the engine in drive
// form: what the rules tool and the guard decide with.
#pragma once
#include "RuleFiles.h"
#include "RuleListCodec.h"
#include "RuleSet.h"

#include <array>
#include <string>
#include <vector>

namespace policy {

struct LoadedList {
    const RuleFile* file = nullptr;
    std::string path;          // where it was read from
    DecodedRuleList stored;    // as stored: directories in device form
    std::string raw;           // the file's bytes as read (empty when missing or unreadable)
    std::vector<std::string> shown;   // the entries in drive form, code page 936 as stored
};

struct LoadedRules {
    std::array<LoadedList, kListCount> lists;
    // The same entries in UTF-8 (keywords as stored), directories in drive form where a volume has a letter.
    RuleSet rules;
};

// Reads the twelve files from folder (kRuleFolder of the product by default).
LoadedRules LoadRules(const char* folder = nullptr);
// The lists as code page 936 text in drive form (LoadedList::shown), for what works on the stored text.
RuleSet StoredRules(const LoadedRules& loaded);

} // namespace policy
