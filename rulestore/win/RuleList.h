// Loading a rule list file into list text, and saving list text as a rule list file.
#pragma once
#include "CString.h"
#include "RuleFiles.h"
#include "RuleListCodec.h"

#include <string>
#include <vector>

// 1 with text set to the entries read (possibly none), also for a missing or damaged file;
// 0 with text untouched for a refused path (null, empty, 260 characters or more).
int LoadRuleList(const char* path, int recordWidth, int useDeviceNames, CString* text);

// 1 when the file now holds the list; 0, with the file as it was, when the path is refused, the
// list is too large, a monitored directory is refused, or the file cannot be written. Every 0
// but a refused path has told the user why.
int SaveRuleList(const char* path, int checkDirectories, int recordWidth, int useDeviceNames, CString text);

// The two halves of a save, for callers that report on a console: the file's bytes from list text
// (1), or 0 with the reason in refusal (empty for a refused path); then the atomic replace (1), or
// 0 with the reason in failure. Nothing is shown. tooLong, when given, receives the entries left out
// because their record cannot hold them (a directory may outgrow it in device form).
int PrepareRuleFile(const char* path, int checkDirectories, int recordWidth, int useDeviceNames, const CString& text,
                    std::string& content, CString& refusal, std::vector<std::string>* tooLong = nullptr);
int WriteRuleFile(const char* path, const std::string& content, CString& failure);

// Reads one rule list file as the file filter reads it: missing, unreadable (empty, too large,
// busy for every retry), or its entries as stored with the damage found; raw, when given, receives
// the file's bytes.
DecodedRuleList ReadRuleFile(const char* path, int recordWidth, std::string* raw = nullptr);

inline int LoadRuleList(const RuleFile& file, CString* text)
{
    return LoadRuleList(file.path, file.recordWidth, file.useDeviceNames, text);
}

inline int SaveRuleList(const RuleFile& file, const CString& text)
{
    return SaveRuleList(file.path, file.checkDirectories, file.recordWidth, file.useDeviceNames, text);
}
