// Whole-file reads and writes of rule list files, with the sharing retries of busy files.
#pragma once
#include "CString.h"

#include <cstddef>

// Files of this size or more are not read.
inline constexpr unsigned kMaxWholeFileLength = 1024 * 1024;

// Reads a file of 1 to kMaxWholeFileLength - 1 bytes into text, zero bytes included; 1 on success.
int ReadWholeFile(const char* path, CString& text);

// Creates or empties the file and writes length bytes into it; 1 on success.
int WriteWholeFile(const char* path, const void* data, size_t length);

// Replaces the file by one holding exactly these bytes, or leaves it as it was: the bytes go to a
// temporary file in the same folder first, which then takes the file's place. 1 on success.
int ReplaceWholeFile(const char* path, const void* data, size_t length);
