// The benchmark's site on disk: written from its plan once, then reused while its stamp (beside the
// site) still tells the files and bytes that stand there.
#pragma once
#include "BenchFiles.h"
#include "SitePlan.h"

#include <string>

struct BenchSite {
    Tree tree;
    bool generated = false;   // written by this run
    int depth = 0;            // the deepest folder, in levels below the root
    uint64_t smallest = 0, largest = 0;
};

// False when the site could not be written.
bool EnsureSite(const std::string& root, const SiteShape& shape, BenchSite& site);
