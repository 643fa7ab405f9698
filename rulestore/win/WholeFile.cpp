#include "WholeFile.h"

#include "CFile.h"
#include "SharingRetry.h"

#include <windows.h>

#include <cstring>
#include <new>

int ReadWholeFile(const char* path, CString& text)
{
    if (!path)
        return 0;
    CFile file;
    if (!OpenWithSharingRetry(file, path, CFile::modeRead | CFile::shareDenyWrite | CFile::modeNoTruncate))
        return 0;
    try {
        file.SeekToBegin();
        uint64_t length = file.GetLength();
        if (length == 0 || length >= kMaxWholeFileLength) {
            text.Empty();
            return 0;
        }
        std::string buffer;
        try {
            buffer.assign(static_cast<size_t>(length) + 10, '\0');
        } catch (const std::bad_alloc&) {
            text.Empty();
            return 0;
        }
        unsigned got = file.Read(&buffer[0], static_cast<unsigned>(length));
        if (got != length) {
            text.Empty();
            return 0;
        }
        buffer.resize(static_cast<size_t>(length));
        text = CString(std::move(buffer));
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

int WriteWholeFile(const char* path, const void* data, size_t length)
{
    if (!path || !data || length == 0 || length > 0xFFFFFFFFu)
        return 0;
    CFile file;
    if (!OpenWithSharingRetry(file, path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return 0;
    try {
        file.SeekToBegin();
        file.Write(data, static_cast<unsigned>(length));
        file.Close();
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

namespace {
bool FolderOf(const char* path, char (&folder)[MAX_PATH])
{
    size_t length = std::strlen(path);
    if (length >= MAX_PATH)
        return false;
    std::memcpy(folder, path, length + 1);
    char* lastSlash = nullptr;
    for (char* p = folder; *p; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/')
            lastSlash = p;
    }
    if (!lastSlash)
        return false;
    lastSlash[1] = '\0';
    return true;
}
}

int ReplaceWholeFile(const char* path, const void* data, size_t length)
{
    if (!path || !data || length == 0)
        return 0;
    char folder[MAX_PATH] = {};
    char temporary[MAX_PATH] = {};
    if (!FolderOf(path, folder) || !GetTempFileNameA(folder, "rul", 0, temporary))
        return 0;

    bool replaced = WriteWholeFile(temporary, data, length) &&
        // A reader holding the list makes the replace fail with a sharing violation, or with
        // access denied on many systems: both are waited out like a busy open.
        RetryWhileBusy(
            [&](unsigned long& error) {
                if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                    return true;
                error = GetLastError();
                return false;
            },
            [](unsigned long error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; });
    if (!replaced)
        DeleteFileA(temporary);
    return replaced ? 1 : 0;
}
