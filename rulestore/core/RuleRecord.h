// One fixed-width record of a rule list file: the entry, a zero byte, space padding, TAB CR LF.
#pragma once
#include "CString.h"

#include <cstring>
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

// The one walk over the records of unscrambled content: visit(entry, length) for every whole record
// whose terminator is intact and whose raw entry (up to its zero byte) is not empty, in file order.
// Returns how many whole records were skipped, plus one for a trailing fragment.
template <typename Visit>
int ForEachRecordEntry(const std::string& content, int recordWidth, Visit visit)
{
    const size_t width = static_cast<size_t>(recordWidth);
    int skipped = 0;
    size_t at = 0;
    for (; content.size() - at >= width; at += width) {
        const char* record = content.data() + at;
        if (record[width - 3] != '\t' || record[width - 2] != '\r' || record[width - 1] != '\n') {
            ++skipped;
            continue;
        }
        const void* zero = std::memchr(record, '\0', width - 3);
        const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - record) : width - 3;
        if (length == 0) {
            ++skipped;
            continue;
        }
        visit(record, length);
    }
    return skipped + (at < content.size() ? 1 : 0);
}

// The raw entry of every record that ForEachRecordEntry visits.
std::vector<CString> ParseRecords(const std::string& content, int recordWidth);
