// The little of a file system that a tree scan needs; Win32 and POSIX implement it at the edge.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace policy {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    bool isLink = false;   // a symbolic link or a junction, never followed
    uint64_t size = 0;
    uint64_t lastWrite = 0;   // in the file system's own units (FILETIME on Windows)
};

class FileReader {
public:
    virtual ~FileReader() = default;
    // Bytes read into the buffer, 0 at the end of the file, -1 on an error.
    virtual long long Read(void* buffer, size_t size) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // What joins a directory and a name in this file system's paths.
    virtual char Separator() const = 0;
    // False when the directory cannot be listed.
    virtual bool List(const std::string& directory, std::vector<DirectoryEntry>& entries) = 0;
    // Null when the file cannot be opened. Files may be opened and read from several threads at once,
    // each reader by one thread.
    virtual std::unique_ptr<FileReader> Open(const std::string& path) = 0;
};

} // namespace policy
