/*
 * Hashes a list of files on several threads, the caller's included, and returns when all are done.
 * Each digest stands at its path's position; an unreadable file leaves its place empty.
 */
#include "HashAll.h"

#include "GuardFiles.h"

#include <atomic>
#include <thread>

namespace guard {

void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes, unsigned threads)
{
    hashes.assign(paths.size(), std::nullopt);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter gives each index to one thread only, so the slots are written without
        // a lock.
        for (size_t at = next++; at < paths.size(); at = next++) {
            Digest digest{};
            if (HashFile(paths[at], digest))
                hashes[at] = digest;
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads && i < paths.size(); ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace guard
