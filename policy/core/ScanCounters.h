#pragma once
#include <cstdint>

namespace policy {

// What a scan of files went through.
struct ScanCounters {
    uint64_t files = 0;
    uint64_t bytes = 0;   // read for the keyword scan
    uint64_t hits = 0;
    uint64_t unreadableFiles = 0;
    uint64_t unreadableDirectories = 0;
    uint64_t skippedLinks = 0;

    ScanCounters& operator+=(const ScanCounters& other)
    {
        files += other.files;
        bytes += other.bytes;
        hits += other.hits;
        unreadableFiles += other.unreadableFiles;
        unreadableDirectories += other.unreadableDirectories;
        skippedLinks += other.skippedLinks;
        return *this;
    }
};

} // namespace policy
