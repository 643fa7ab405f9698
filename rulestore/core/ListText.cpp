#include "ListText.h"

#include "Mbcs.h"

#include <algorithm>
#include <cstdint>

namespace {
// A zero byte ends a line too: no record could hold it.
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }
}

std::vector<CString> SplitListLines(const CString& text)
{
    std::vector<CString> lines;
    const char* bytes = text.GetString();
    const size_t length = text.Bytes().size();
    lines.reserve(static_cast<size_t>(std::count(bytes, bytes + length, '\n')) + 1);
    for (size_t start = 0; start < length;) {
        size_t end = start;
        while (end < length && !IsLineEnd(bytes[end]))
            ++end;
        size_t first = start, last = end;
        while (first < last && mbcs::IsAsciiSpace(static_cast<unsigned char>(bytes[first])))
            ++first;
        while (last > first && mbcs::IsAsciiSpace(static_cast<unsigned char>(bytes[last - 1])))
            --last;
        if (last > first)
            lines.emplace_back(bytes + first, static_cast<int>(last - first));
        start = end + 1;
    }
    return lines;
}

// Lowering every byte, trail bytes too, folds at least as much as the comparison does, so
// entries that compare equal always hash alike.
size_t EntryList::HashOf(const CString& entry) const
{
    uint64_t hash = 14695981039346656037ull;   // FNV-1a
    for (char c : entry.Bytes())
        hash = (hash ^ static_cast<unsigned char>(mbcs::AsciiLower(c))) * 1099511628211ull;
    return static_cast<size_t>(hash ^ (hash >> 29));
}

void EntryList::Grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{0, -1});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& kept : old) {
        if (kept.index < 0)
            continue;
        size_t slot = kept.hash & mask;
        while (m_slots[slot].index >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = kept;
    }
}

bool EntryList::Add(CString entry)
{
    if (entry.IsEmpty())
        return false;
    if (static_cast<size_t>(m_entries.GetSize() + 1) * 2 > m_slots.size())
        Grow();
    const size_t mask = m_slots.size() - 1;
    const size_t hash = HashOf(entry);
    size_t slot = hash & mask;
    for (; m_slots[slot].index >= 0; slot = (slot + 1) & mask) {
        if (m_slots[slot].hash == hash && m_entries[m_slots[slot].index].CompareNoCase(entry) == 0)
            return false;
    }
    m_slots[slot] = Slot{hash, m_entries.Add(std::move(entry))};
    return true;
}

CString JoinListText(const CStringArray& entries)
{
    size_t size = 0;
    for (int i = 0; i < entries.GetSize(); ++i)
        size += entries[i].Bytes().size() + 2;
    std::string text;
    text.reserve(size);
    for (int i = 0; i < entries.GetSize(); ++i) {
        text += entries[i].Bytes();
        text += "\r\n";
    }
    return CString(std::move(text));
}
