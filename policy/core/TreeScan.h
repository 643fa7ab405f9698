// Walks a folder tree and tells, for every file, whether IIS would be refused reading it and whether
// a change to it would be refused; one hit per refused file. Links are never followed; unreadable
// files and folders are counted and passed by.
#pragma once
#include "FileScan.h"
#include "TreeWalk.h"

#include <functional>
#include <string>

namespace policy {

class TreeScan {
public:
    TreeScan(const Engine& engine, FileSystem& files, ScanOptions options = {});

    std::function<void(const ScanHit&)> onHit;
    // Called after every file.
    std::function<void(const ScanCounters&, const std::string& path)> onProgress;

    // Counters add up over several roots.
    void Scan(const ScanRoot& root);
    const ScanCounters& Counters() const { return m_counters; }

private:
    FileSystem& m_files;
    FileScan m_file;
    ScanHit m_hit;
    ScanCounters m_counters;
};

} // namespace policy
