// Walks a folder tree and tells, for every file, whether IIS would be refused reading it (keyword
// interception) and whether a change to it would be refused (strict or regular protection). Links
// are never followed; unreadable files are counted and passed by. Each file is read once, in large
// blocks, through one buffer.
#pragma once
#include "Engine.h"
#include "FileSystem.h"
#include "KeywordStream.h"

#include <functional>
#include <string>
#include <string_view>

namespace policy {

struct ScanRoot {
    std::string path;       // as the file system names it
    std::string rulePath;   // the same folder as the rules name it: a drive-form path with backslashes
};

struct ScanOptions {
    bool readVerdicts = true;
    bool changeVerdicts = true;
    bool anyType = false;   // scan the content of files of every type
    size_t blockSize = 1 << 20;
};

struct ScanHit {
    std::string path;
    std::string rulePath;
    Verdict read;
    Verdict change;
};

struct ScanCounters {
    uint64_t files = 0;
    uint64_t bytes = 0;   // read for the keyword scan
    uint64_t hits = 0;
    uint64_t unreadableFiles = 0;
    uint64_t unreadableDirectories = 0;
    uint64_t skippedLinks = 0;
};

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
    void ScanFile(const std::string& path, const std::string& rulePath);
    // False when the file could not be read to its end.
    bool ReadInto(const std::string& path, KeywordStream& stream);

    const Engine& m_engine;
    FileSystem& m_files;
    ScanOptions m_options;
    KeywordStream m_stream;
    std::vector<char> m_buffer;
    ScanCounters m_counters;
};

} // namespace policy
