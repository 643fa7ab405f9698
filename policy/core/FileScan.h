// The verdicts on one file as it stands: would IIS be refused reading it (keyword interception and
// the web-shell detector), would a change to it be refused (strict or regular protection). One per
// thread: it holds the judges' state and the read buffer, reused from file to file.
#pragma once
#include "Engine.h"
#include "FileSystem.h"
#include "ScanCounters.h"
#include "ScanFile.h"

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

    // True when a read or a change of the file would be refused, or the detector (auditing) found
    // something; hit then tells why. The file is read once, in blocks, and only when its reads are
    // scanned. A file that could not be read whole is counted unreadable, never clean.
    bool Scan(const std::string& path, const std::string& rulePath, ScanHit& hit, ScanCounters& counters);

private:
    const Engine& m_engine;
    FileSystem& m_files;
    ScanOptions m_options;
    ContentJudges m_judges;
};

} // namespace policy
