#include "TreeScan.h"

namespace policy {

TreeScan::TreeScan(const Engine& engine, FileSystem& files, ScanOptions options)
    : m_files(files), m_file(engine, files, options)
{
}

void TreeScan::Scan(const ScanRoot& root)
{
    WalkTree(m_files, root, m_counters, [&](const std::string& path, const std::string& rulePath) {
        if (m_file.Scan(path, rulePath, m_hit, m_counters) && onHit)
            onHit(m_hit);
        if (onProgress)
            onProgress(m_counters, path);
    });
}

} // namespace policy
