#include "HashAll.h"

#include "GuardFiles.h"

#include <atomic>
#include <thread>

namespace guard {

void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes, const std::vector<Digest>& objects,
             std::vector<bool>& intact, const std::function<bool(const Digest&)>& objectIntact, unsigned threads)
{
    hashes.assign(paths.size(), std::nullopt);
    // vector<bool> packs its bits: each thread writes a byte of its own.
    std::vector<char> whole(objects.size(), 0);
    const size_t total = paths.size() + objects.size();
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t at = next++; at < total; at = next++) {
            if (at < paths.size()) {
                Digest digest{};
                if (HashFile(paths[at], digest))
                    hashes[at] = digest;
            } else {
                whole[at - paths.size()] = objectIntact(objects[at - paths.size()]) ? 1 : 0;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads && i < total; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    intact.assign(whole.begin(), whole.end());
}

} // namespace guard
