#include "ListText.h"

#include "Mbcs.h"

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

EntryList::EntryList() : m_kept(1024, FoldedHash{this}, FoldedEqual{this}) {}

// Lowering every byte, trail bytes too, folds at least as much as the comparison does, so
// entries that compare equal always hash alike.
size_t EntryList::FoldedHash::operator()(int index) const
{
    const std::string& bytes = list->m_entries[index].Bytes();
    uint64_t hash = 14695981039346656037ull;   // FNV-1a
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(mbcs::AsciiLower(c))) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

bool EntryList::FoldedEqual::operator()(int a, int b) const
{
    return list->m_entries[a].CompareNoCase(list->m_entries[b]) == 0;
}

bool EntryList::Add(CString entry)
{
    if (entry.IsEmpty())
        return false;
    int index = m_entries.Add(std::move(entry));
    if (!m_kept.insert(index).second) {
        m_entries.RemoveAt(index);
        return false;
    }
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
