#include "RuleRecord.h"

#include <cstring>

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
    const size_t width = static_cast<size_t>(recordWidth);
    entries.reserve(content.size() / width);
    for (size_t at = 0; content.size() - at >= width; at += width) {
        const char* record = content.data() + at;
        if (record[width - 3] != '\t' || record[width - 2] != '\r' || record[width - 1] != '\n')
            continue;
        const void* zero = std::memchr(record, '\0', width - 3);
        size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - record) : width - 3;
        if (length > 0)
            entries.emplace_back(record, static_cast<int>(length));
    }
    return entries;
}
