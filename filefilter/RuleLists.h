// What the filter makes of one rule list file: its entries as the filter uses them (directories
// in device form) and as an administrator reads them (drive form), and what was wrong with it.
#pragma once
#include "CString.h"
#include "DeviceForm.h"
#include "RuleFiles.h"

#include <string>
#include <vector>

namespace ff {

enum class ListState {
    Loaded,      // at least one entry
    Empty,       // the one-space file, or records that held no entry
    Missing,     // no such file
    Unreadable,  // present but not read: empty file, too large, or busy for every retry
};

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

// The file's name without its folder, e.g. "FileMonChkDir.dat".
const char* RuleFileName(const RuleFile& file);

// Examines the raw (scrambled) content of a file that was read. Damaged records are skipped and
// counted; entries are trimmed and de-duplicated ignoring ASCII case, like the editors do.
ListReport ExamineRuleList(const RuleFile& file, const std::string& content, const DriveDeviceTable& drives);

// A report for a file that could not be read.
ListReport UnreadRuleList(const RuleFile& file, ListState state);

} // namespace ff
