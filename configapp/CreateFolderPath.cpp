/*
 * Builds a folder path from the drive down, creating each missing level through a replaceable
 * call. The path is checked first, then split at its backslashes and joined again one level at a
 * time. A failure part-way ends the work and leaves the folders already made in place.
 */
#include "CreateFolderPath.h"

#include "CString.h"
#include "CStringArray.h"

#include <windows.h>

#include <cstring>

namespace {
inline constexpr size_t kMaxFolderPath = 260;

// Components between backslashes; a run of backslashes is one separator. Steps by character,
// so that the second byte of a double-byte character is never taken for a backslash.
CStringArray SplitAtBackslashes(const CString& path)
{
    CStringArray parts;
    const char* text = path.GetString();
    const char* start = text;
    for (const char* p = text;; p = CharNextA(p)) {
        if (*p == '\\' || *p == '\0') {
            // Skips the empty piece between two backslashes or after a trailing one: "C:\A\" gives
            // "C:" and "A".
            if (p > start)
                parts.Add(CString(start, static_cast<int>(p - start)));
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
    return parts;
}

bool Exists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
}

CreateDirectoryCall& CurrentCreateDirectoryCall()
{
    static CreateDirectoryCall call = CreateDirectoryA;
    return call;
}

bool CreateFolderPath(const char* path, SECURITY_ATTRIBUTES* security)
{
    if (!path)
        return false;
    size_t length = std::strlen(path);
    // The length test comes first, so that path[1] and path[2] are only read when they exist.
    // "C:\" passes here and is refused below, where it yields a single part.
    if (length < 3 || length > kMaxFolderPath || path[1] != ':' || path[2] != '\\')
        return false;
    try {
        CString cleaned(path);
        cleaned.Replace("\\\\", "\\");
        CStringArray parts = SplitAtBackslashes(cleaned);
        if (parts.GetSize() < 2)
            return false;
        CString folder = parts[0];
        for (int i = 1; i < parts.GetSize(); ++i) {
            folder += '\\';
            folder += parts[i];
            // A folder that already exists keeps its own security; the given attributes reach only
            // new ones.
            if (Exists(folder))
                continue;
            if (!CurrentCreateDirectoryCall()(folder, security))
                return false;
            Sleep(10);
        }
        return true;
    } catch (...) {
        return false;
    }
}
