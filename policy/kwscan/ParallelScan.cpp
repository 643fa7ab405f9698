/*
 * Walks every root on the calling thread, then lets several threads scan the files found. Each
 * thread claims indexes from one atomic counter and works with its own FileScan and counters; hits
 * and totals meet under one mutex. Sorting by index at the end restores the order of the walk.
 */
#include "ParallelScan.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace policy {

ScanCounters ScanInParallel(const Engine& engine, FileSystem& files, const std::vector<ScanRoot>& roots,
                            const ScanOptions& options, unsigned threads, std::vector<ScanHit>& hits)
{
    // The walk first: it is quick beside reading the files.
    ScanCounters total;
    // Complete before any thread starts and unchanged afterwards, so the workers read it without
    // the lock.
    std::vector<ScanRoot> found;
    for (const ScanRoot& root : roots)
        WalkTree(files, root, total, [&](const std::string& path, const std::string& rulePath) {
            found.push_back({path, rulePath});
        });

    std::atomic<size_t> next{0};
    std::mutex guard;
    std::vector<std::pair<size_t, ScanHit>> numbered;
    auto work = [&]() {
        FileScan scan(engine, files, options);
        ScanCounters counters;
        ScanHit hit;
        for (size_t i = next++; i < found.size(); i = next++) {
            if (!scan.Scan(found[i].path, found[i].rulePath, hit, counters))
                continue;
            const std::lock_guard<std::mutex> lock(guard);
            numbered.emplace_back(i, hit);
        }
        const std::lock_guard<std::mutex> lock(guard);
        total += counters;
    };
    std::vector<std::thread> workers;
    // Counting starts at 1 because the calling thread works too: 4 threads means 3 started here,
    // and 0 is treated as 1.
    for (unsigned t = 1; t < std::max(threads, 1u); ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();

    // The joins above make it sound to use the list without the lock. Each index occurs at most
    // once, so the order is fully determined.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : numbered)
        hits.push_back(std::move(entry.second));
    return total;
}

} // namespace policy
