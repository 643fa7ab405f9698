/*
 * Plans the benchmark's site in memory, without touching the disk. The folders of each site are
 * gathered first and listed parents first, then ordinary files are dealt round them in turn, and
 * large files make up the bytes still missing. Kind, name and size are drawn for each ordinary
 * file, in that order, from one generator with a fixed seed, so an added or moved draw changes the
 * files planned after it.
 */
#include "SitePlan.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

struct FolderKinds {
    std::string path;
    std::vector<FileKind> kinds;
};

std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

// Odd sites mix HTML with PHP, even ones with ASP and ASPX. A kind listed twice has two places in
// the list that the pick is made from.
std::vector<FolderKinds> FoldersOf(int site)
{
    const std::vector<FileKind> scripts = site % 2 ? std::vector<FileKind>{FileKind::Html, FileKind::Php, FileKind::Php}
                                                   : std::vector<FileKind>{FileKind::Html, FileKind::Asp, FileKind::Aspx};
    const std::vector<FileKind> pages = {FileKind::Html};
    const std::vector<FileKind> images = {FileKind::Jpeg, FileKind::Jpeg, FileKind::Png, FileKind::Gif};
    std::vector<FolderKinds> folders = {
        {"", scripts},
        {"admin", scripts},
        {"admin\\modules\\users", scripts},
        {"admin\\modules\\users\\views", pages},
        {"admin\\modules\\orders", scripts},
        {"admin\\modules\\orders\\views", pages},
        {"include", scripts},
        {"include\\lib\\vendor\\mail\\src", scripts},
        {"include\\lib\\vendor\\cache\\src", scripts},
        {"templates\\default", pages},
        {"templates\\default\\partials", pages},
        {"static\\js", {FileKind::Js, FileKind::Js, FileKind::MinifiedJs}},
        {"static\\js\\vendor", {FileKind::MinifiedJs}},
        {"static\\css", {FileKind::Css}},
    };
    // Two folders a month over 24 months add 48 to the 14 above: 62 for each site.
    for (int year = 2023; year <= 2024; ++year) {
        for (int month = 1; month <= 12; ++month) {
            folders.push_back({"news\\" + std::to_string(year) + "\\" + TwoDigits(month), pages});
            folders.push_back({"upload\\" + std::to_string(year) + "\\" + TwoDigits(month), images});
        }
    }
    // Paths are relative to the site up to here; the empty one becomes the site's own folder, with
    // no trailing backslash.
    const std::string name = "site" + TwoDigits(site);
    for (FolderKinds& folder : folders)
        folder.path = folder.path.empty() ? name : name + "\\" + folder.path;
    return folders;
}

// The folder and every folder above it, parents first, each once.
void AddWithParents(const std::string& folder, std::set<std::string>& known, std::vector<std::string>& out)
{
    // "site01\admin\modules" yields "site01", "site01\admin", then the whole path, when find
    // returns npos and substr takes everything.
    for (size_t at = folder.find('\\'); ; at = folder.find('\\', at + 1)) {
        const std::string prefix = folder.substr(0, at);
        if (known.insert(prefix).second)
            out.push_back(prefix);
        if (at == std::string::npos)
            break;
    }
}

} // namespace

int DepthOf(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '\\')); }

SitePlan PlanSite(const SiteShape& shape)
{
    Random random(20240917);
    // The root has an empty path: it receives files but is left out of plan.folders. It also keeps
    // the list from being empty, which the modulo below relies on.
    std::vector<FolderKinds> folders = {{"", {FileKind::Html, FileKind::Php, FileKind::Aspx}}};
    for (int site = 1; site <= shape.sites; ++site) {
        const std::vector<FolderKinds> more = FoldersOf(site);
        folders.insert(folders.end(), more.begin(), more.end());
    }

    SitePlan plan;
    std::set<std::string> known;
    for (const FolderKinds& folder : folders)
        if (!folder.path.empty())
            AddWithParents(folder.path, known, plan.folders);

    const std::vector<std::string> names = {"index", "list", "view", "edit", "show", "data", "item", "page", "main", "user"};
    // One file in 250 is large, and at least one: 1000 files give 4 large and 996 ordinary.
    const size_t large = std::max<size_t>(1, shape.files / 250);
    const size_t ordinary = shape.files > large ? shape.files - large : 0;
    for (size_t i = 0; i < ordinary; ++i) {
        const FolderKinds& folder = folders[i % folders.size()];
        const FileKind kind = random.Pick(folder.kinds);
        // The number is the round of dealing, which a folder sees once, so its names cannot clash.
        // With one site there are 63 folders, and file 130 goes to folder 4 with number 2.
        const std::string name = random.Pick(names) + "_" + std::to_string(i / folders.size()) + "." + ExtensionOf(kind);
        plan.files.push_back({folder.path.empty() ? name : folder.path + "\\" + name, kind, SizeOf(kind, random)});
        plan.bytes += plan.files.back().bytes;
    }

    // Media files, spread over the sites, share what is left of the total.
    const uint64_t left = shape.bytes > plan.bytes ? shape.bytes - plan.bytes : 0;
    // The added 1 makes up for the rounded division: 1,000,000 bytes left over 4 files give
    // 250,001 each. The 64 KB minimum can take the total past the size asked for.
    const size_t each = std::max<size_t>(64 * 1024, static_cast<size_t>(left / large + 1));
    for (size_t i = 0; i < large; ++i) {
        const std::string folder = "site" + TwoDigits(static_cast<int>(i % std::max(1, shape.sites)) + 1) + "\\static\\media";
        AddWithParents(folder, known, plan.folders);
        plan.files.push_back({folder + "\\clip_" + std::to_string(i) + ".mp4", FileKind::Binary, each});
        plan.bytes += each;
    }
    return plan;
}
