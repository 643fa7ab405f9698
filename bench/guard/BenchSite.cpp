/*
 * Keeps a generated site on disk from run to run. The folder is listed and its file count and
 * total bytes are compared with a stamp file beside it; if they differ, or the site is empty, it
 * is wiped, written again from its plan and stamped anew. The smallest and largest file and the
 * depth are then worked out from the listing.
 */
#include "BenchSite.h"

#include <algorithm>

namespace {

// Names the generator's version: bump it when PlanSite or the content changes.
const char kStampVersion[] = "guard-bench site 1";

std::string StampText(const Tree& tree)
{
    return std::string(kStampVersion) + " " + std::to_string(tree.files.size()) + " " + std::to_string(tree.bytes) + "\n";
}

bool Write(const std::string& root, const SitePlan& plan)
{
    RemoveTree(root);
    if (!MakeFolder(root))
        return false;
    for (const std::string& folder : plan.folders)
        if (!MakeFolder(root + "\\" + folder))
            return false;
    // One generator with a fixed seed runs through all the files, so the order of the plan decides
    // what each file gets.
    Random random(20240918);
    std::string content;
    for (const PlannedFile& file : plan.files) {
        content.clear();
        AppendContent(file.kind, random, file.bytes, content);
        if (!WriteNew(root + "\\" + file.path, content))
            return false;
    }
    return true;
}

} // namespace

bool EnsureSite(const std::string& root, const SiteShape& shape, BenchSite& site)
{
    const std::string stamp = root + ".stamp";
    site = BenchSite();
    site.tree = ListTree(root);
    // A run cut short may have left a file behind, or taken one away: the stamp then no longer fits.
    if (ReadAll(stamp) != StampText(site.tree) || site.tree.files.empty()) {
        // The old stamp goes first and the new one is written last, so a run cut short in between
        // leaves no stamp behind.
        RemoveFile(stamp);
        if (!Write(root, PlanSite(shape)))
            return false;
        site.tree = ListTree(root);
        if (!WriteNew(stamp, StampText(site.tree)))
            return false;
        site.generated = true;
    }
    site.smallest = site.largest = site.tree.files.empty() ? 0 : site.tree.files[0].bytes;
    for (const TreeFile& file : site.tree.files) {
        site.smallest = std::min(site.smallest, file.bytes);
        site.largest = std::max(site.largest, file.bytes);
    }
    // Cuts off the root and the backslash after it, leaving the path relative to the site.
    for (const std::string& folder : site.tree.folders)
        site.depth = std::max(site.depth, DepthOf(folder.substr(root.size() + 1)) + 1);
    return true;
}
