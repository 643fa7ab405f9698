// The watchdog's plain text log: time-stamped lines appended to a file in the program folder,
// kept under a size limit.
#pragma once
#include "CString.h"

#include <cstdint>

namespace wd {

inline constexpr uint64_t kLogLimitMin = 1048576;    // 1 MiB, also the limit for values out of range
inline constexpr uint64_t kLogLimitMax = 52428800;   // 50 MiB
// The keeper's log is emptied once it grows past this.
inline constexpr uint64_t kKeeperLogLimit = 1048576;   // 1 MiB
inline constexpr int kMinLogTextBytes = 10;
inline constexpr int kMaxProgramFolderChars = 255;

// A limit from kLogLimitMin to kLogLimitMax as it is, any other as kLogLimitMin.
uint64_t ClampLogLimit(uint64_t limit);

// The program folder from the program's path: drive-letter form ending in one backslash, with
// any long-path prefix removed. False for a path without a drive letter.
bool ProgramFolderFromPath(const CString& programPath, CString& folder);

// folder\subFolder\fileName with runs of backslashes collapsed; false when it would not fit a
// Windows path buffer.
bool BuildLogPath(const CString& folder, const CString& subFolder, const CString& fileName, CString& path);

// Appends the time prefix, text and CR LF to the file at path, emptying it first when it is longer
// than limit (already clamped). Returns 1 when the line was written.
int AppendLogLine(const CString& path, const CString& text, uint64_t limit);

} // namespace wd

// 1 when the line "<time> - <text>" CR LF was appended to programFolder\subFolder\fileName.
int WriteLog(CString text, CString subFolder, CString fileName, uint64_t limit);

// The program folder, e.g. C:\OrviFileMon\ ; 1 on success, 0 on failure.
int GetProgramFolder(CString& folder);

// "YYYY-MM-DD hh:mm:ss - " in local time, or empty when the time cannot be formatted.
CString FormatLogTime(int64_t secondsSince1970);
