// List text: one entry a line, as the editors show it.
#pragma once
#include "CString.h"
#include "CStringArray.h"

#include <vector>

// Splits at every CR and LF (a run counts as one; a zero byte ends a line too), trims each line
// and leaves out empty ones.
std::vector<CString> SplitListLines(const CString& text);

// Entries in the order of their first appearance; an entry equal to one already kept, ignoring
// the case of single-byte ASCII letters, is not added.
class EntryList {
public:
    bool Add(CString entry);
    const CStringArray& Entries() const { return m_entries; }
    int GetSize() const { return m_entries.GetSize(); }

private:
    size_t HashOf(const CString& entry) const;
    void Grow();

    CStringArray m_entries;
    struct Slot {
        size_t hash;
        int index;   // into m_entries; -1 when free
    };
    // Open addressing, never more than half full.
    std::vector<Slot> m_slots;
};

// Every entry followed by CR LF; no entries give the empty string.
CString JoinListText(const CStringArray& entries);
