#include "ListText.h"

#include "Mbcs.h"

std::vector<CString> SplitListLines(const CString& text)
{
    std::vector<CString> lines;
    const std::string& bytes = text.Bytes();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        CString line(bytes.substr(start, end - start));
        line.Trim();
        if (!line.IsEmpty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool EntryList::Add(const CString& entry)
{
    if (entry.IsEmpty())
        return false;
    if (!m_folded.insert(mbcs::FoldAsciiCase(entry.GetString(), entry.Bytes().size())).second)
        return false;
    m_entries.Add(entry);
    return true;
}

CString JoinListText(const CStringArray& entries)
{
    std::string text;
    for (int i = 0; i < entries.GetSize(); ++i) {
        text += entries[i].Bytes();
        text += "\r\n";
    }
    return CString(text);
}
