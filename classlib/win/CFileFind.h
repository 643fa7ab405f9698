// Walks the files and folders that match a path pattern (FindFirstFileA / FindNextFileA).
#pragma once
#include "CString.h"

// FindNextFile is a macro of windows.h: every user must see the member under the same name.
#include <windows.h>

class CFileFind {
public:
    CFileFind() = default;
    ~CFileFind() { Close(); }
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search; true when at least one entry matches. Call FindNextFile to reach it.
    bool FindFile(const char* pattern = "*.*");
    // Moves to the next entry; false when the current one is the last.
    bool FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    bool IsDirectory() const;
    bool IsDots() const;

private:
    void* m_find = nullptr;
    CString m_folder;
    bool m_hasNext = false;
    struct Found;
    Found* m_current = nullptr;
    Found* m_next = nullptr;
};
