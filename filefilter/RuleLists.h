// What the filter makes of one rule list file: its entries as the filter uses them (directories
// in device form) and as an administrator reads them (drive form), and what was wrong with it.
#pragma once
#include "CString.h"
#include "DeviceForm.h"
#include "RuleFiles.h"
#include "RuleListCodec.h"

#include <vector>

namespace ff {

struct LoadedEntry {
    CString rule;    // as stored: directory entries in device form
    CString shown;   // drive form where a present volume has a letter
};

struct ListReport {
    const RuleFile* file = nullptr;
    CString path;             // where it was read from
    ListState state = ListState::Missing;
    std::vector<LoadedEntry> entries;
    int damagedRecords = 0;   // whole records skipped, plus a trailing fragment
};

// The report of a file as the rule store read it, with its entries as shown (drive form), one for
// each stored entry.
ListReport ReportRuleList(const RuleFile& file, const DecodedRuleList& decoded, const std::vector<std::string>& shown);

// The same, its directory entries brought into drive form with these drives.
ListReport ReportRuleList(const RuleFile& file, const DecodedRuleList& decoded, const DriveDeviceTable& drives);

// The same from the raw (scrambled) content of a file that was read.
ListReport ExamineRuleList(const RuleFile& file, const std::string& content, const DriveDeviceTable& drives);

} // namespace ff
