// The full path of the running program file.
#pragma once
#include "CString.h"

namespace wd {

// Windows paths are built in buffers of this many characters.
inline constexpr int kPathBufferChars = 260;

// False, with the thread's last-error code set, when the path cannot be had or does not fit in
// kPathBufferChars characters (a cut-off path would name another file).
bool GetOwnPath(CString& path);

// The text before the last backslash (double-byte aware); empty when there is none.
CString FolderOf(const CString& path);

} // namespace wd
