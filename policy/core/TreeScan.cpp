/*
 * Walks a tree with an explicit stack and judges its files for a change, a read or both, as the
 * options say. Scan lists a folder, hands its files to ScanFile at once and stacks the subfolders
 * for later. ScanFile asks the engine and calls ReadInto when the read scope needs the content.
 * The stream, the buffer and the counters are shared from file to file.
 */
#include "TreeScan.h"

#include "PathText.h"

#include <algorithm>

namespace policy {

namespace {
std::string Join(const std::string& directory, const std::string& name, char separator)
{
    std::string path = directory;
    if (!EndsWithSeparator(path, separator))
        path += separator;
    return path += name;
}
}

TreeScan::TreeScan(const Engine& engine, FileSystem& files, ScanOptions options)
    : m_engine(engine), m_files(files), m_options(options), m_stream(engine.Keywords()),
      m_buffer(std::max<size_t>(options.blockSize, 1))
{
}

void TreeScan::Scan(const ScanRoot& root)
{
    // Depth first, names in byte order, without recursion: trees can be deep.
    std::vector<ScanRoot> pending{root};
    std::vector<DirectoryEntry> entries;
    while (!pending.empty()) {
        const ScanRoot directory = std::move(pending.back());
        pending.pop_back();
        entries.clear();
        if (!m_files.List(directory.path, entries)) {
            ++m_counters.unreadableDirectories;
            continue;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
        // Marks where this folder's own subfolders begin on the stack, so that the reversal below
        // leaves folders pushed earlier in their place.
        const size_t firstSubdirectory = pending.size();
        for (const DirectoryEntry& entry : entries) {
            std::string path = Join(directory.path, entry.name, m_files.Separator());
            std::string rulePath = Join(directory.rulePath, entry.name, '\\');
            if (entry.isLink)
                ++m_counters.skippedLinks;
            else if (entry.isDirectory)
                pending.push_back({std::move(path), std::move(rulePath)});
            else
                ScanFile(path, rulePath);
        }
        // The stack pops from its end: subfolders pushed as a, b, c are turned into c, b, a so
        // that a is walked first.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstSubdirectory), pending.end());
    }
}

void TreeScan::ScanFile(const std::string& path, const std::string& rulePath)
{
    ++m_counters.files;
    ScanHit hit;
    if (m_options.changeVerdicts)
        hit.change = m_engine.DecideChange(rulePath);
    if (m_options.readVerdicts) {
        const ReadScope scope = m_engine.ScopeOfRead(rulePath, m_options.anyType);
        // Reset even when the file will not be read, so that Match() below cannot report the
        // previous file's keyword.
        m_stream.Reset();
        if (scope.scanned && m_engine.Keywords().CanMatch() && !ReadInto(path, m_stream))
            ++m_counters.unreadableFiles;
        hit.read = m_engine.DecideRead(scope, m_stream.Match());
    }
    if (hit.read.refused || hit.change.refused) {
        ++m_counters.hits;
        if (onHit) {
            hit.path = path;
            hit.rulePath = rulePath;
            onHit(hit);
        }
    }
    if (onProgress)
        onProgress(m_counters, path);
}

bool TreeScan::ReadInto(const std::string& path, KeywordStream& stream)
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
        m_counters.bytes += static_cast<uint64_t>(got);
        // True here means that a keyword was found: the rest cannot change the verdict, and bytes
        // counts what was read, not the file's size.
        if (stream.Feed(m_buffer.data(), static_cast<size_t>(got)))
            return true;
    }
}

} // namespace policy
