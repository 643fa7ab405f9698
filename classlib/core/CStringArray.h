// A growable array of CString, indexed from 0.
#pragma once
#include "CString.h"

#include <vector>

class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }

    const CString& GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }
    CString& ElementAt(int index) { return m_items.at(static_cast<size_t>(index)); }
    const CString& operator[](int index) const { return GetAt(index); }
    CString& operator[](int index) { return ElementAt(index); }
    void SetAt(int index, const CString& item) { ElementAt(index) = item; }

    int Add(const CString& item)
    {
        m_items.push_back(item);
        return GetUpperBound();
    }
    int Add(CString&& item)
    {
        m_items.push_back(std::move(item));
        return GetUpperBound();
    }
    void InsertAt(int index, const CString& item) { m_items.insert(m_items.begin() + index, item); }
    void RemoveAt(int index, int count = 1)
    {
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CString> m_items;
};
