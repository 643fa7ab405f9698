// One fixed-width record of a rule list file: the entry, a zero byte, space padding, TAB CR LF.
#pragma once
#include "CString.h"

#include <string>
#include <vector>

inline constexpr int kMinRecordWidth = 5;
inline constexpr int kMaxRecordWidth = 260;
inline constexpr int kRecordTerminatorLength = 3;

// Rule list files of this size or more cannot be read back.
inline constexpr size_t kMaxRuleFileLength = 1024 * 1024;

// How many entries a readable file of this record width holds: 5,242 of 200 bytes, 32,767 of 32.
inline int MaxReadableEntries(int recordWidth) { return static_cast<int>((kMaxRuleFileLength - 1) / recordWidth); }

// Longest entry a record of this width holds: width - 4 bytes.
inline int MaxEntryLength(int recordWidth) { return recordWidth - 4; }

// Appends the record of an entry of 1 to width - 4 bytes to out, not scrambled.
void AppendRecord(const char* entry, size_t length, int recordWidth, std::string& out);
inline void AppendRecord(const CString& entry, int recordWidth, std::string& out)
{
    AppendRecord(entry.GetString(), entry.Bytes().size(), recordWidth, out);
}

// Cuts unscrambled content into records and returns the raw entry of every whole record whose
// terminator is intact and whose entry is not empty, in file order. A trailing fragment is ignored.
std::vector<CString> ParseRecords(const std::string& content, int recordWidth);
