/*
 * Judges one file at a time: the engine decides from rulePath, the content is read from path only
 * when the read scope asks for it, and a refusal or a detector finding makes a hit.
 */
#include "FileScan.h"

namespace policy {

FileScan::FileScan(const Engine& engine, FileSystem& files, ScanOptions options)
    : m_engine(engine), m_files(files), m_options(options), m_judges(engine, options.blockSize)
{
}

bool FileScan::Scan(const std::string& path, const std::string& rulePath, ScanHit& hit, ScanCounters& counters)
{
    ++counters.files;
    // The caller may reuse hit, so old verdicts are cleared; path and rulePath are set only when
    // Scan returns true.
    hit.read = Verdict();
    hit.change = Verdict();
    if (m_options.changeVerdicts)
        hit.change = m_engine.DecideChange(rulePath);
    if (m_options.readVerdicts) {
        const ReadScope scope = m_engine.ScopeOfRead(rulePath, m_options.anyType);
        FileContent content;
        if (scope.scanned)
            content = ScanFile(m_files, path, LanguageOfPath(rulePath), m_judges);
        counters.bytes += content.bytes;
        if (content.unreadable)
            ++counters.unreadableFiles;
        // Also called for an unscanned file: its content is empty, but the entry that lifts the
        // scan still reaches the verdict.
        hit.read = m_engine.DecideRead(scope, content.keyword, content.finding);
    }
    if (!hit.read.refused && !hit.change.refused && !hit.read.finding)
        return false;
    ++counters.hits;
    hit.path = path;
    hit.rulePath = rulePath;
    return true;
}

} // namespace policy
