// The verdicts on one file as it stands: would IIS be refused reading it (keyword interception),
// would a change to it be refused (strict or regular protection). One per thread: it holds the
// matcher's state and the read buffer, both reused from file to file.
#pragma once
#include "Engine.h"
#include "FileSystem.h"
#include "KeywordStream.h"
#include "ScanCounters.h"

#include <string>
#include <vector>

namespace policy {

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

class FileScan {
public:
    FileScan(const Engine& engine, FileSystem& files, ScanOptions options = {});

    // True when a read or a change of the file would be refused; hit then tells why. The file is
    // read once, in blocks, and only when its reads are scanned for keywords.
    bool Scan(const std::string& path, const std::string& rulePath, ScanHit& hit, ScanCounters& counters);

private:
    // False when the file could not be read to its end.
    bool ReadIntoStream(const std::string& path, ScanCounters& counters);

    const Engine& m_engine;
    FileSystem& m_files;
    ScanOptions m_options;
    KeywordStream m_stream;
    std::vector<char> m_buffer;
};

} // namespace policy
