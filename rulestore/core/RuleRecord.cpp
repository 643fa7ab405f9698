/*
 * Entries are written as fixed-width records and read back; with width 32, abc fills bytes 0 to 2,
 * a zero follows, spaces pad up to byte 28, and TAB, CR, LF end it.
 */
#include "RuleRecord.h"

#include <cstring>

// length may be at most width - 4, or the TAB overwrites the closing zero.
void AppendRecord(const char* entry, size_t length, int recordWidth, std::string& out)
{
    const size_t width = static_cast<size_t>(recordWidth);
    const size_t at = out.size();
    out.resize(at + width, ' ');
    char* record = &out[at];
    std::memcpy(record, entry, length);
    record[length] = '\0';
    record[width - 3] = '\t';
    record[width - 2] = '\r';
    record[width - 1] = '\n';
}

std::vector<CString> ParseRecords(const std::string& content, int recordWidth)
{
    std::vector<CString> entries;
    entries.reserve(content.size() / static_cast<size_t>(recordWidth));
    ForEachRecordEntry(content, recordWidth,
                       [&](const char* entry, size_t length) { entries.emplace_back(entry, static_cast<int>(length)); });
    return entries;
}
