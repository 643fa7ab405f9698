/*
 * Times the steps of a first start separately, reporting failure as -1 or false so that an
 * incomplete run is not taken for a fast one. Apart from the walk, the steps work from a tree
 * listed beforehand, which keeps the listing out of their figures.
 */
#include "StartProfile.h"

#include "BaselineStore.h"
#include "GuardFiles.h"
#include "UndoTimings.h"
#include "Win32FileSystem.h"

#include <atomic>
#include <thread>
#include <vector>

double TimedWalk(const std::string& root)
{
    const double start = Now();
    ListTree(root);
    return Now() - start;
}

bool HashEvery(const Tree& tree)
{
    bool ok = true;
    for (const TreeFile& file : tree.files) {
        guard::Digest digest{};
        // HashFile stands before ok, so the files after a failed one are still read.
        ok = guard::HashFile(file.path, digest) && ok;
    }
    return ok;
}

double TimedFlushedCopy(const Tree& tree, const std::string& from, const std::string& to, size_t threads)
{
    const double start = Now();
    bool ok = MakeFolder(to);
    // What follows from's length in a path is appended to the target, so the tree's paths must
    // begin with from.
    for (const std::string& folder : tree.folders)
        ok = ok && MakeFolder(to + folder.substr(from.size()));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{!ok};
    auto work = [&] {
        // The atomic increment gives each index to one thread; after a failure, no thread starts
        // another file.
        for (size_t at = next++; at < tree.files.size() && !failed; at = next++) {
            const std::string& path = tree.files[at].path;
            const std::wstring copy = policy::WidePath(to + path.substr(from.size()));
            bool copied = CopyFileW(policy::WidePath(path).c_str(), copy.c_str(), FALSE);
            // FlushFileBuffers needs a handle with write access, so the finished copy is reopened
            // for it.
            HANDLE file = copied ? CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
            copied = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            if (!copied)
                failed = true;
        }
    };
    std::vector<std::thread> helpers;
    // The calling thread works too: 4 threads means 3 helpers.
    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return failed ? -1 : Now() - start;
}

double TimedKeepAll(const Tree& tree, const std::string& folder)
{
    std::vector<guard::KeepJob> jobs(tree.files.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].path = tree.files[i].path;
    const double start = Now();
    guard::BaselineStore store(folder);
    if (!store.Prepare())
        return -1;
    store.KeepAll(jobs, [] {});
    const double seconds = Now() - start;
    for (const guard::KeepJob& job : jobs)
        if (!job.kept)
            return -1;
    return seconds;
}
