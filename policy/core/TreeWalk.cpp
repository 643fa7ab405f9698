/*
 * Walks a folder tree with an explicit stack and calls back for files, while links and folders
 * that cannot be listed are just counted. A folder's files are reported before its subfolders are
 * listed.
 */
#include "TreeWalk.h"

#include "PathText.h"

#include <algorithm>
#include <vector>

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

void WalkTree(FileSystem& files, const ScanRoot& root, ScanCounters& counters,
              const std::function<void(const std::string& path, const std::string& rulePath)>& onFile)
{
    // Without recursion: trees can be deep.
    std::vector<ScanRoot> pending{root};
    std::vector<DirectoryEntry> entries;
    while (!pending.empty()) {
        // Moved out before the pop, because push_back below may reallocate the vector and a
        // reference into it would dangle.
        const ScanRoot directory = std::move(pending.back());
        pending.pop_back();
        entries.clear();
        if (!files.List(directory.path, entries)) {
            ++counters.unreadableDirectories;
            continue;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
        const size_t firstSubdirectory = pending.size();
        for (const DirectoryEntry& entry : entries) {
            std::string path = Join(directory.path, entry.name, files.Separator());
            std::string rulePath = Join(directory.rulePath, entry.name, '\\');
            if (entry.isLink)
                ++counters.skippedLinks;
            else if (entry.isDirectory)
                pending.push_back({std::move(path), std::move(rulePath)});
            else
                onFile(path, rulePath);
        }
        // Pushed as a, b the subfolders would pop as b, a; reversing this folder's share restores
        // name order and leaves earlier folders alone.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstSubdirectory), pending.end());
    }
}

} // namespace policy
