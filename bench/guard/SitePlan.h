// The guard benchmark's web site: sites side by side, folders several levels deep, scripts, pages,
// styles and images of many sizes, and a few large media files that bring the total up to the size
// asked for. The same plan, and the same bytes, on every machine.
#pragma once
#include "SiteText.h"

#include <cstdint>
#include <string>
#include <vector>

struct SiteShape {
    size_t files;
    uint64_t bytes;   // at least this many in all; 0: whatever the ordinary files come to
    int sites;
};

struct PlannedFile {
    std::string path;   // relative to the site's root, backslashes
    FileKind kind;
    size_t bytes;
};

struct SitePlan {
    std::vector<std::string> folders;   // relative, each after its parent; the root is not listed
    std::vector<PlannedFile> files;
    uint64_t bytes = 0;
};

SitePlan PlanSite(const SiteShape& shape);

// Levels of folders above a relative path: 0 for a file in the root.
int DepthOf(const std::string& path);
