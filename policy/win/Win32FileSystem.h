// The engine's file system on Windows: folders listed and files read through the wide API, so that
// paths longer than 260 characters work too; links (reparse points) are reported, never followed.
#pragma once
#include "FileSystem.h"

namespace policy {

class Win32FileSystem : public FileSystem {
public:
    char Separator() const override { return '\\'; }
    bool List(const std::string& directory, std::vector<DirectoryEntry>& entries) override;
    std::unique_ptr<FileReader> Open(const std::string& path) override;
};

// A UTF-8 path as the wide API takes it: "\\?\" in front of a long full path. A lone surrogate
// kept as WTF-8 goes back to the UTF-16 unit it was.
std::wstring WidePath(const std::string& path);
// A wide name as UTF-8 (WTF-8 for a lone surrogate): every name Windows allows, never lossy. The
// return value is always true.
bool NarrowName(const wchar_t* name, std::string& out);

} // namespace policy
