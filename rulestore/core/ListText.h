// List text: one entry a line, as the editors show it.
#pragma once
#include "CString.h"
#include "CStringArray.h"

#include <string>
#include <unordered_set>
#include <vector>

// Splits at every CR and LF (a run counts as one), trims each line and leaves out empty ones.
std::vector<CString> SplitListLines(const CString& text);

// Entries in the order of their first appearance; an entry equal to one already kept, ignoring
// the case of ASCII letters, is not added.
class EntryList {
public:
    bool Add(const CString& entry);
    const CStringArray& Entries() const { return m_entries; }
    int GetSize() const { return m_entries.GetSize(); }

private:
    CStringArray m_entries;
    std::unordered_set<std::string> m_folded;
};

// Every entry followed by CR LF; no entries give the empty string.
CString JoinListText(const CStringArray& entries);
