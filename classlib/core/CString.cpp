#include "CString.h"

#include "Mbcs.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
size_t SafeLength(const char* text) { return text ? std::strlen(text) : 0; }
}

CString::CString(const char* text) : m_text(text ? text : "") {}

CString::CString(const char* text, int length)
    : m_text(text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string())
{
}

CString::CString(char ch, int repeat) : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CString& CString::operator=(const char* text)
{
    m_text.assign(text ? text : "");
    return *this;
}

CString& CString::operator+=(const char* text)
{
    m_text.append(text ? text : "");
    return *this;
}

int CString::Compare(const char* other) const
{
    int c = std::strcmp(m_text.c_str(), other ? other : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* other) const
{
    return mbcs::CompareNoCase(m_text.data(), m_text.size(), other ? other : "", SafeLength(other));
}

int CString::CompareNoCase(const CString& other) const
{
    return mbcs::CompareNoCase(m_text.data(), m_text.size(), other.m_text.data(), other.m_text.size());
}

size_t CString::BoundaryAtOrAfter(size_t start) const
{
    size_t i = 0;
    while (i < start && i < m_text.size())
        i += mbcs::CharLength(m_text.data(), m_text.size(), i);
    return i;
}

size_t CString::FindBytes(const char* sub, size_t subLength, size_t start) const
{
    return mbcs::FindAtBoundary(m_text.data(), m_text.size(), sub, subLength, BoundaryAtOrAfter(start));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || ch == '\0')
        return -1;
    size_t at = FindBytes(&ch, 1, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const
{
    size_t subLength = SafeLength(sub);
    if (start < 0 || subLength == 0)
        return -1;
    size_t at = FindBytes(sub, subLength, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    int last = -1;
    for (int at = Find(ch); at >= 0; at = Find(ch, at + 1))
        last = at;
    return last;
}

int CString::Replace(const char* oldText, const char* newText)
{
    const size_t oldLength = SafeLength(oldText);
    if (oldLength == 0)
        return 0;
    const size_t newLength = SafeLength(newText);
    std::string result;
    result.reserve(m_text.size() + newLength);
    int count = mbcs::ReplaceInto(m_text.data(), m_text.size(), oldText, oldLength, newText ? newText : "",
                                  newLength, result);
    if (count)
        m_text.swap(result);
    return count;
}

int CString::Replace(char oldCh, char newCh)
{
    if (oldCh == newCh)
        return 0;
    int count = 0;
    for (size_t i = 0; i < m_text.size(); i += mbcs::CharLength(m_text.data(), m_text.size(), i)) {
        if (m_text[i] == oldCh && mbcs::CharLength(m_text.data(), m_text.size(), i) == 1) {
            m_text[i] = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Remove(char ch)
{
    std::string kept;
    int count = 0;
    for (size_t i = 0; i < m_text.size();) {
        size_t n = mbcs::CharLength(m_text.data(), m_text.size(), i);
        if (n == 1 && m_text[i] == ch)
            ++count;
        else
            kept.append(m_text, i, n);
        i += n;
    }
    m_text.swap(kept);
    return count;
}

int CString::Delete(int index, int count)
{
    if (index < 0 || count <= 0 || static_cast<size_t>(index) >= m_text.size())
        return GetLength();
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    size_t at = index < 0 ? 0 : static_cast<size_t>(index);
    if (at > m_text.size())
        at = m_text.size();
    m_text.insert(at, text ? text : "");
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_text.size() && mbcs::IsAsciiSpace(static_cast<unsigned char>(m_text[i])))
        ++i;
    m_text.erase(0, i);
    return *this;
}

// No GBK trail byte is a white-space or control byte, so trimming from the end is safe.
CString& CString::TrimRight()
{
    size_t n = m_text.size();
    while (n > 0 && mbcs::IsAsciiSpace(static_cast<unsigned char>(m_text[n - 1])))
        --n;
    m_text.resize(n);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(char ch)
{
    size_t i = 0;
    while (i < m_text.size() && m_text[i] == ch)
        ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    // Walk forward so that a trail byte equal to ch is never taken for it.
    size_t keep = 0;
    for (size_t i = 0; i < m_text.size();) {
        size_t n = mbcs::CharLength(m_text.data(), m_text.size(), i);
        if (!(n == 1 && m_text[i] == ch))
            keep = i + n;
        i += n;
    }
    m_text.resize(keep);
    return *this;
}

CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (count < 0 || first >= GetLength())
        return CString();
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    if (count <= 0)
        return CString();
    if (count >= GetLength())
        return *this;
    return Mid(GetLength() - count);
}

CString& CString::MakeLower()
{
    for (size_t i = 0; i < m_text.size();) {
        size_t n = mbcs::CharLength(m_text.data(), m_text.size(), i);
        if (n == 1)
            m_text[i] = mbcs::AsciiLower(m_text[i]);
        i += n;
    }
    return *this;
}

CString& CString::MakeUpper()
{
    for (size_t i = 0; i < m_text.size();) {
        size_t n = mbcs::CharLength(m_text.data(), m_text.size(), i);
        if (n == 1)
            m_text[i] = mbcs::AsciiUpper(m_text[i]);
        i += n;
    }
    return *this;
}

void CString::FormatV(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0) {
        m_text.clear();
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    m_text.assign(buffer.data(), static_cast<size_t>(needed));
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_text += tail.m_text;
}

char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    return &m_text[0];
}

char* CString::GetBufferSetLength(int length)
{
    m_text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return &m_text[0];
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_text.c_str()));
    if (static_cast<size_t>(newLength) < m_text.size())
        m_text.resize(static_cast<size_t>(newLength));
}

CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
