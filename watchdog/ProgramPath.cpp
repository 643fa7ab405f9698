/*
 * Finds where the running executable lives and cuts paths down to their folder.
 */
#include "ProgramPath.h"

#include <windows.h>

namespace wd {

bool GetOwnPath(CString& path)
{
    char buffer[kPathBufferChars] = {};
    DWORD length = GetModuleFileNameA(nullptr, buffer, kPathBufferChars);
    if (length == 0)
        return false;
    // A cut-off name returns the full buffer size, 260, so the longest accepted path has 259
    // characters.
    if (length >= static_cast<DWORD>(kPathBufferChars)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    path = CString(buffer, static_cast<int>(length));
    return true;
}

CString FolderOf(const CString& path)
{
    int last = path.ReverseFind('\\');
    // C:\a.exe gives C: without a backslash, so callers add their own.
    return last < 0 ? CString() : path.Left(last);
}

} // namespace wd
