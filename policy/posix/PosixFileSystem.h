// The tree scan's file system on POSIX: readdir and lstat, links reported and never followed.
#pragma once
#include "FileSystem.h"

namespace policy {

class PosixFileSystem : public FileSystem {
public:
    char Separator() const override { return '/'; }
    bool List(const std::string& directory, std::vector<DirectoryEntry>& entries) override;
    std::unique_ptr<FileReader> Open(const std::string& path) override;
};

} // namespace policy
