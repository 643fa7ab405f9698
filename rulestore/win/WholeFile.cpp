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
        if (length == 0 || length >= kMaxRuleFileLength) {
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

bool HasAttribute(DWORD attributes, DWORD wanted)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & wanted) != 0;
}

// Written, flushed to the disk and closed: once renamed, the new list survives a power cut.
bool WriteDurably(const char* path, const void* data, size_t length)
{
    CFile file;
    if (!OpenWithSharingRetry(file, path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        file.Write(data, static_cast<unsigned>(length));
        file.Flush();
        file.Close();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// Why a replace cannot get through to the file, asked of the file itself: the error of opening
// it for deletion with every kind of sharing allowed (0 when that open succeeds).
DWORD DeleteAccessError(const char* path)
{
    HANDLE file = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

uint64_t FileTimeValue(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
}

bool ReplaceFailureMayClear(unsigned long error, unsigned long targetAttributes, unsigned long deleteAccessError)
{
    if (error == ERROR_SHARING_VIOLATION)
        return true;
    if (error != ERROR_ACCESS_DENIED || HasAttribute(targetAttributes, FILE_ATTRIBUTE_READONLY))
        return false;
    // Denied although we may delete the file: some process holds it open, which ends.
    return deleteAccessError != ERROR_ACCESS_DENIED;
}

bool IsStaleTemporary(uint64_t lastWriteTime, uint64_t now)
{
    return now > lastWriteTime && now - lastWriteTime >= kStaleTemporaryAge100ns;
}

int RemoveStaleTemporaries(const char* folder)
{
    CString pattern(folder);
    if (!pattern.IsEmpty() && pattern[pattern.GetLength() - 1] != '\\')
        pattern += '\\';
    CString prefix = pattern;
    pattern += kTemporaryPrefix;
    pattern += "*.tmp";

    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    const uint64_t now = FileTimeValue(nowTime);
    int removed = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsStaleTemporary(FileTimeValue(found.ftLastWriteTime), now))
            continue;
        // No sharing at all: a temporary that a save still has open is left alone.
        CString path = prefix + found.cFileName;
        HANDLE file = CreateFileA(path, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            ++removed;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return removed;
}

int ReplaceWholeFile(const char* path, const void* data, size_t length)
{
    if (!path || !data || length == 0 || length > 0xFFFFFFFFu)
        return 0;
    char folder[MAX_PATH] = {};
    char temporary[MAX_PATH] = {};
    if (!FolderOf(path, folder))
        return 0;
    // Windows never replaces these; no wait can change that.
    if (HasAttribute(GetFileAttributesA(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    RemoveStaleTemporaries(folder);
    if (!GetTempFileNameA(folder, kTemporaryPrefix, 0, temporary))
        return 0;

    bool replaced = WriteDurably(temporary, data, length) &&
        // A reader holding the list makes the replace fail with a sharing violation, or with
        // access denied on many systems: both are waited out like a busy open.
        RetryWhileBusy(
            [&](unsigned long& error) {
                if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                    return true;
                error = GetLastError();
                return false;
            },
            [&](unsigned long error) {
                return ReplaceFailureMayClear(error, GetFileAttributesA(path), DeleteAccessError(path));
            });
    if (!replaced)
        DeleteFileA(temporary);
    return replaced ? 1 : 0;
}
