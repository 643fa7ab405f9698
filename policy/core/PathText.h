// Paths and file names in UTF-8 (WTF-8 for a lone surrogate), walked by character: a continuation
// byte is never taken for a backslash or a dot, and case is folded as NTFS compares names (ASCII
// letters and, one to one, the letters of the other alphabets).
#pragma once
#include <string>
#include <string_view>

namespace policy {

// Trims single-byte white space from both ends.
std::string_view TrimSpace(std::string_view text);

// A directory entry ready for DirectoryCovers: case folded, trailing backslashes removed ("d:\"
// becomes "d:"). Empty when nothing is left.
std::string NormaliseDirectory(std::string_view entry);

// A file type entry ready for comparison: leading dots removed, case folded.
std::string NormaliseType(std::string_view entry);

// Case folded as NTFS compares names (see FoldName).
std::string FoldCase(std::string_view text);

// True when the path is the directory or lies below it, on whole components, whatever the case of
// its letters. The directory comes from NormaliseDirectory; an empty one covers nothing.
bool DirectoryCovers(const std::string& normalisedDir, std::string_view path);

// True when the last character is the single-byte separator.
bool EndsWithSeparator(std::string_view path, char separator);

// What follows the last backslash.
std::string_view FileNameOf(std::string_view path);

// What follows the last dot of the name; false when it has no dot. A name ending in a dot has an
// empty type, which no type entry matches.
bool FileTypeOf(std::string_view name, std::string_view& type);

// True when the folded needle occurs in the folded text starting at a character of the text.
bool ContainsRun(const std::string& foldedText, const std::string& foldedNeedle);

} // namespace policy
