// List text, one entry a line as the editors show it, and the de-duplication of its entries.
#pragma once
#include "CString.h"
#include "Mbcs.h"

#include <cstdint>
#include <string>
#include <vector>

// Calls visit(bytes, length) for every line of the text, split at every CR and LF (a run counts
// as one; a zero byte ends a line too, as no record could hold it), trimmed of single-byte white
// space, leaving out empty ones.
template <typename Visit>
void ForEachListLine(const CString& text, Visit visit)
{
    const char* bytes = text.GetString();
    const size_t length = text.Bytes().size();
    for (size_t start = 0; start < length;) {
        size_t end = start;
        while (end < length && bytes[end] != '\r' && bytes[end] != '\n' && bytes[end] != '\0')
            ++end;
        size_t first = start, last = end;
        while (first < last && mbcs::IsAsciiSpace(static_cast<unsigned char>(bytes[first])))
            ++first;
        while (last > first && mbcs::IsAsciiSpace(static_cast<unsigned char>(bytes[last - 1])))
            --last;
        if (last > first)
            visit(bytes + first, last - first);
        start = end + 1;
    }
}

std::vector<CString> SplitListLines(const CString& text);

// The entries kept so far, as ranges of one growing buffer (the file or the text being built),
// looked up ignoring the case of single-byte ASCII letters.
class KeptEntries {
public:
    explicit KeptEntries(const std::string& buffer) : m_buffer(buffer) {}

    // Room for that many entries at once: no rehash on the way for a list of a known length.
    void Reserve(size_t entries);

    static size_t Hash(const char* bytes, size_t length);
    bool Contains(const char* bytes, size_t length, size_t hash) const;
    void Keep(size_t offset, size_t length, size_t hash);

private:
    struct Slot {
        size_t hash;
        size_t offset;
        size_t length;   // 0 when the slot is free
    };
    void Grow();
    void Rehash(size_t slots);

    const std::string& m_buffer;
    std::vector<Slot> m_slots;   // open addressing, never more than half full
    size_t m_count = 0;
};
