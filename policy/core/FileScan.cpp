#include "FileScan.h"

#include <algorithm>

namespace policy {

FileScan::FileScan(const Engine& engine, FileSystem& files, ScanOptions options)
    : m_engine(engine), m_files(files), m_options(options), m_stream(engine.Keywords()),
      m_buffer(std::max<size_t>(options.blockSize, 1))
{
}

bool FileScan::Scan(const std::string& path, const std::string& rulePath, ScanHit& hit, ScanCounters& counters)
{
    ++counters.files;
    hit.read = Verdict();
    hit.change = Verdict();
    if (m_options.changeVerdicts)
        hit.change = m_engine.DecideChange(rulePath);
    if (m_options.readVerdicts) {
        const ReadScope scope = m_engine.ScopeOfRead(rulePath, m_options.anyType);
        m_stream.Reset();
        if (scope.scanned && m_engine.Keywords().CanMatch() && !ReadIntoStream(path, counters))
            ++counters.unreadableFiles;
        hit.read = m_engine.DecideRead(scope, m_stream.Match());
    }
    if (!hit.read.refused && !hit.change.refused)
        return false;
    ++counters.hits;
    hit.path = path;
    hit.rulePath = rulePath;
    return true;
}

bool FileScan::ReadIntoStream(const std::string& path, ScanCounters& counters)
{
    std::unique_ptr<FileReader> reader = m_files.Open(path);
    if (!reader)
        return false;
    for (;;) {
        const long long got = reader->Read(m_buffer.data(), m_buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        counters.bytes += static_cast<uint64_t>(got);
        if (m_stream.Feed(m_buffer.data(), static_cast<size_t>(got)))
            return true;
    }
}

} // namespace policy
