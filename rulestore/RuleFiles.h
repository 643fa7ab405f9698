// The twelve rule list files, their record widths and how each is loaded and saved. The file
// filter reads the same files, knowing each one's width by its name.
#pragma once
#include "ProductFacts.h"

// A rule file's name, then its full path in the rule folder.
#define RULE_FILE(name) name, PRODUCT_RULE_FOLDER "\\" name

struct RuleFile {
    const char* name;       // e.g. "FileMonChkDir.dat"
    const char* path;
    int recordWidth;
    int checkDirectories;   // validated as monitored directories before saving
    int useDeviceNames;     // directory entries stored in device form
    bool failureEndsSave;   // a failed save of this list stops the editor's save
};

inline constexpr RuleFile kStrictMonitoredDirs   {RULE_FILE("FileMonChkDir.dat"),             200, 1, 1, true};
inline constexpr RuleFile kStrictAllowedTypes    {RULE_FILE("FileMonChkExFile.dat"),           32, 0, 0, false};
inline constexpr RuleFile kStrictAllowedDirs     {RULE_FILE("FileMonChkExDir.dat"),           200, 0, 1, false};
inline constexpr RuleFile kStrictAllowedDirTypes {RULE_FILE("FileMonChkExDirFile.dat"),        32, 0, 0, false};

inline constexpr RuleFile kRegularMonitoredDirs  {RULE_FILE("FileMonBlockFileChkDir.dat"),    200, 1, 1, true};
inline constexpr RuleFile kRegularBlockedNames   {RULE_FILE("FileMonBlockFileChkFile.dat"),   200, 0, 0, true};
inline constexpr RuleFile kRegularBlockedParts   {RULE_FILE("FileMonBlockFileChkFile2.dat"),  200, 0, 0, true};
inline constexpr RuleFile kRegularAllowedDirs    {RULE_FILE("FileMonBlockFileChkExDir.dat"),  200, 0, 1, false};

inline constexpr RuleFile kScanMonitoredDirs     {RULE_FILE("FileMonScanDir.dat"),            200, 1, 1, true};
inline constexpr RuleFile kScanScriptTypes       {RULE_FILE("FileMonScanScriptName.dat"),     200, 0, 0, true};
inline constexpr RuleFile kScanKeywords          {RULE_FILE("FileMonScanKeyWord.dat"),        200, 0, 0, true};
inline constexpr RuleFile kScanAllowedPaths      {RULE_FILE("FileMonScanExDir.dat"),         200, 0, 1, false};

// In the order the editors load and save them: strict, regular, keyword interception.
inline constexpr const RuleFile* kAllRuleFiles[] = {
    &kStrictMonitoredDirs,  &kStrictAllowedTypes,  &kStrictAllowedDirs,   &kStrictAllowedDirTypes,
    &kRegularMonitoredDirs, &kRegularBlockedNames, &kRegularBlockedParts, &kRegularAllowedDirs,
    &kScanMonitoredDirs,    &kScanScriptTypes,     &kScanKeywords,        &kScanAllowedPaths,
};

#undef RULE_FILE
