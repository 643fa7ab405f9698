// The twelve rule list files, their record widths and how each is loaded and saved. The file
// filter reads the same files, knowing each one's width by its name.
#pragma once

inline constexpr char kRuleFolder[] = "C:\\OrviFileMon\\config\\";

struct RuleFile {
    const char* path;
    int recordWidth;
    int checkDirectories;   // validated as monitored directories before saving
    int useDeviceNames;     // directory entries stored in device form
    bool failureEndsSave;   // a failed save of this list stops the editor's save
};

inline constexpr RuleFile kStrictMonitoredDirs   {"C:\\OrviFileMon\\config\\FileMonChkDir.dat",             200, 1, 1, true};
inline constexpr RuleFile kStrictAllowedTypes    {"C:\\OrviFileMon\\config\\FileMonChkExFile.dat",           32, 0, 0, false};
inline constexpr RuleFile kStrictAllowedDirs     {"C:\\OrviFileMon\\config\\FileMonChkExDir.dat",           200, 0, 1, false};
inline constexpr RuleFile kStrictAllowedDirTypes {"C:\\OrviFileMon\\config\\FileMonChkExDirFile.dat",        32, 0, 0, false};

inline constexpr RuleFile kRegularMonitoredDirs  {"C:\\OrviFileMon\\config\\FileMonBlockFileChkDir.dat",    200, 1, 1, true};
inline constexpr RuleFile kRegularBlockedNames   {"C:\\OrviFileMon\\config\\FileMonBlockFileChkFile.dat",   200, 0, 0, true};
inline constexpr RuleFile kRegularBlockedParts   {"C:\\OrviFileMon\\config\\FileMonBlockFileChkFile2.dat",  200, 0, 0, true};
inline constexpr RuleFile kRegularAllowedDirs    {"C:\\OrviFileMon\\config\\FileMonBlockFileChkExDir.dat",  200, 0, 1, false};

inline constexpr RuleFile kScanMonitoredDirs     {"C:\\OrviFileMon\\config\\FileMonScanDir.dat",            200, 1, 1, true};
inline constexpr RuleFile kScanScriptTypes       {"C:\\OrviFileMon\\config\\FileMonScanScriptName.dat",     200, 0, 0, true};
inline constexpr RuleFile kScanKeywords          {"C:\\OrviFileMon\\config\\FileMonScanKeyWord.dat",        200, 0, 0, true};
inline constexpr RuleFile kScanAllowedPaths      {"C:\\OrviFileMon\\config\\FileMonScanExDir.dat",         200, 0, 1, false};

// In the order the editors load and save them: strict, regular, keyword interception.
inline constexpr const RuleFile* kAllRuleFiles[] = {
    &kStrictMonitoredDirs,  &kStrictAllowedTypes,  &kStrictAllowedDirs,   &kStrictAllowedDirTypes,
    &kRegularMonitoredDirs, &kRegularBlockedNames, &kRegularBlockedParts, &kRegularAllowedDirs,
    &kScanMonitoredDirs,    &kScanScriptTypes,     &kScanKeywords,        &kScanAllowedPaths,
};
