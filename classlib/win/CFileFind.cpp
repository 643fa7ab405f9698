/*
 * Walks a Windows file search while staying one entry ahead. FindFile puts the first match in
 * m_next; FindNextFile copies that to m_current and fetches the following one. The getters read
 * m_current, so they give empty or false results until FindNextFile is called.
 */
#include "CFileFind.h"

#include <windows.h>

struct CFileFind::Found {
    WIN32_FIND_DATAA data;
};

bool CFileFind::FindFile(const char* pattern)
{
    Close();
    if (!pattern)
        pattern = "*.*";
    m_next = new Found();
    HANDLE find = FindFirstFileA(pattern, &m_next->data);
    if (find == INVALID_HANDLE_VALUE) {
        Close();
        return false;
    }
    m_find = find;
    m_hasNext = true;
    CString folder(pattern);
    // The folder keeps its backslash: "C:\logs\*.txt" gives "C:\logs\", ready to be joined to a
    // file name.
    int slash = folder.ReverseFind('\\');
    m_folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    return true;
}

bool CFileFind::FindNextFile()
{
    if (!m_find || !m_hasNext)
        return false;
    if (!m_current)
        m_current = new Found();
    *m_current = *m_next;
    m_hasNext = ::FindNextFileA(m_find, &m_next->data) != FALSE;
    // Tells whether another entry follows. With two matches the calls return true, then false, and
    // the second entry is still current, so a loop must handle the entry before it stops.
    return m_hasNext;
}

void CFileFind::Close()
{
    if (m_find)
        FindClose(m_find);
    m_find = nullptr;
    m_hasNext = false;
    delete m_current;
    delete m_next;
    m_current = m_next = nullptr;
}

CString CFileFind::GetFileName() const { return m_current ? CString(m_current->data.cFileName) : CString(); }

CString CFileFind::GetFilePath() const { return m_current ? m_folder + m_current->data.cFileName : CString(); }

bool CFileFind::IsDirectory() const
{
    return m_current && (m_current->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CFileFind::IsDots() const
{
    if (!IsDirectory())
        return false;
    const char* name = m_current->data.cFileName;
    return (name[0] == '.' && name[1] == '\0') || (name[0] == '.' && name[1] == '.' && name[2] == '\0');
}
