// Lists every file under a folder: depth first, names in byte order, links never followed.
#pragma once
#include "FileSystem.h"
#include "ScanCounters.h"

#include <functional>
#include <string>

namespace policy {

struct ScanRoot {
    std::string path;       // as the file system names it
    std::string rulePath;   // the same folder as the rules name it: a drive-form path with backslashes
};

// Calls onFile(path, rulePath) for every file that is not a link; counts links and folders that
// cannot be listed.
void WalkTree(FileSystem& files, const ScanRoot& root, ScanCounters& counters,
              const std::function<void(const std::string& path, const std::string& rulePath)>& onFile);

} // namespace policy
