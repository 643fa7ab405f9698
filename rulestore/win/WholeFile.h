// Whole-file reads and writes of rule list files, with the sharing retries of busy files.
#pragma once
#include "CString.h"
#include "RuleRecord.h"

#include <cstddef>
#include <cstdint>

// Reads a file of 1 to kMaxRuleFileLength - 1 bytes into text, zero bytes included; 1 on success.
int ReadWholeFile(const char* path, CString& text);

// Creates or empties the file and writes length bytes into it; 1 on success.
int WriteWholeFile(const char* path, const void* data, size_t length);

// Replaces the file by one holding exactly these bytes, or leaves it as it was: the bytes go to a
// temporary file in the same folder first, flushed to the disk, which then takes the file's place.
// A file that is busy is waited for; a read-only or access-protected one fails at once. 1 on success.
int ReplaceWholeFile(const char* path, const void* data, size_t length);

// Whether a replace that failed with this Windows error can succeed later: a sharing violation,
// or access denied on a file that is neither read-only nor closed to us (deleteAccessError is the
// error of opening it for deletion with full sharing, 0 when that succeeded): some process holds
// it open.
bool ReplaceFailureMayClear(unsigned long error, unsigned long targetAttributes, unsigned long deleteAccessError);

// The temporary files of replaces: "rul*.tmp" beside the file. One left behind by a save that was
// killed is removed by a later replace in that folder once it is this old and nobody holds it open.
inline constexpr char kTemporaryPrefix[] = "rul";
inline constexpr uint64_t kStaleTemporaryAge100ns = 5ull * 60 * 10000000;   // five minutes
bool IsStaleTemporary(uint64_t lastWriteTime, uint64_t now);   // FILETIME values
int RemoveStaleTemporaries(const char* folder);                // how many were removed
