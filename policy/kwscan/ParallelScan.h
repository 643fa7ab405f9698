// The files of several trees shared out among threads, each with its own FileScan.
#pragma once
#include "FileScan.h"
#include "TreeWalk.h"

#include <vector>

namespace policy {

// Hits come back in the order of the walk, whatever the number of threads.
ScanCounters ScanInParallel(const Engine& engine, FileSystem& files, const std::vector<ScanRoot>& roots,
                            const ScanOptions& options, unsigned threads, std::vector<ScanHit>& hits);

} // namespace policy
