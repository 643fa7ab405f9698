// List text: one entry a line, as the editors show it.
#pragma once
#include "CString.h"
#include "CStringArray.h"

#include <unordered_set>
#include <vector>

// Splits at every CR and LF (a run counts as one; a zero byte ends a line too), trims each line
// and leaves out empty ones.
std::vector<CString> SplitListLines(const CString& text);

// Entries in the order of their first appearance; an entry equal to one already kept, ignoring
// the case of single-byte ASCII letters, is not added.
class EntryList {
public:
    EntryList();
    bool Add(CString entry);
    const CStringArray& Entries() const { return m_entries; }
    int GetSize() const { return m_entries.GetSize(); }

private:
    struct FoldedHash {
        const EntryList* list;
        size_t operator()(int index) const;
    };
    struct FoldedEqual {
        const EntryList* list;
        bool operator()(int a, int b) const;
    };

    CStringArray m_entries;
    std::unordered_set<int, FoldedHash, FoldedEqual> m_kept;
};

// Every entry followed by CR LF; no entries give the empty string.
CString JoinListText(const CStringArray& entries);
