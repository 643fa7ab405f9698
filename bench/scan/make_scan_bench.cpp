// Makes what the scan benchmark (scripts/bench-scan.sh) runs on:
//   make_scan_bench webroot OUTDIR          a web root of about 275 MB with planted web shells,
//                                           their list (planted.txt) and the near misses (nearmiss.txt)
//   make_scan_bench rules KEYWORDS OUTDIR   the keywords as YARA rules and as grep patterns
#include "PathText.h"
#include "PlantedFiles.h"
#include "Random.h"
#include "SiteText.h"
#include "ToolRules.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
// Creates the parent folders, then writes content over whatever stood at path. The results of
// mkdir are ignored on purpose of the flow: a folder that exists already fails there harmlessly,
// and one that truly can't be made shows when the stream doesn't open. The search starts at 1 to
// pass over a leading slash, and the part after the last slash is never made a folder.
bool WriteFile(const std::string& path, const std::string& content)
{
    // Folders on the way, one at a time.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// kinds is a weighted list: a kind named twice is drawn twice as often.
struct Folder {
    const char* name;
    std::vector<FileKind> kinds;
};

// Sites 1, 2 and 6 get PHP, 3 and 4 get ASP, and 5 gets both. Site 5's scripts list thus has 8
// entries, 1 Html, 3 Php, 2 Asp and 2 Aspx, so about one script in eight is a plain page.
std::vector<Folder> FoldersOf(int site)
{
    const bool php = site == 1 || site == 2 || site == 6 || site == 5;
    const bool asp = site == 3 || site == 4 || site == 5;
    std::vector<FileKind> scripts = {FileKind::Html};
    if (php)
        scripts.insert(scripts.end(), {FileKind::Php, FileKind::Php, FileKind::Php});
    if (asp)
        scripts.insert(scripts.end(), {FileKind::Asp, FileKind::Asp, FileKind::Aspx, FileKind::Aspx});
    const std::vector<FileKind> images = {FileKind::Jpeg, FileKind::Jpeg, FileKind::Png, FileKind::Gif};
    return {
        {"", scripts},          {"admin", scripts},       {"include", scripts},       {"lib", scripts},
        {"api", scripts},       {"templates", scripts},   {"cache", scripts},         {"news/2023", scripts},
        {"news/2024", scripts}, {"js", {FileKind::Js, FileKind::Js, FileKind::MinifiedJs}},
        {"css", {FileKind::Css}}, {"images", images},     {"images/gallery", images}, {"upload/2023", images},
        {"upload/2024", images},
    };
}

// Fills OUTDIR/webroot and then writes the two lists; returns the process's exit code, 2 at the
// first file that can't be written.
int MakeWebRoot(const std::string& out)
{
    // One generator serves the whole run, so each draw shifts all that come after it: adding,
    // dropping or reordering a draw changes every later file.
    Random random(20240601);
    const std::string root = out + "/webroot/";
    size_t files = 0, bytes = 0;
    std::string content;
    // Writes what content holds at the moment of the call, so content must be filled first; only
    // files written count towards the totals.
    auto write = [&](const std::string& relative) {
        if (!WriteFile(root + relative, content)) {
            std::fprintf(stderr, "make_scan_bench: cannot write %s\n", (root + relative).c_str());
            return false;
        }
        ++files;
        bytes += content.size();
        return true;
    };

    for (int site = 1; site <= 6; ++site) {
        const std::string siteName = "site0" + std::to_string(site) + "/";
        for (const Folder& folder : FoldersOf(site)) {
            // The site's own root has an empty name and gets no slash of its own, which avoids
            // "site01//".
            const std::string dir = siteName + folder.name + (*folder.name ? "/" : "");
            // 15 folders of 57 files in each of 6 sites make 5130 ordinary files.
            for (int n = 0; n < 57; ++n) {
                const FileKind kind = random.Pick(folder.kinds);
                content.clear();
                AppendContent(kind, random, SizeOf(kind, random), content);
                // Pick returns a reference into the temporary vector, so name has to be a copy.
                // Names repeat within a folder; the number n keeps the paths apart, as in index_0
                // and index_12.
                const std::string name = random.Pick(std::vector<std::string>{"index", "list", "view", "edit", "show",
                                                                              "data", "item", "page", "main", "user"});
                if (!write(dir + name + "_" + std::to_string(n) + "." + ExtensionOf(kind)))
                    return 2;
            }
        }
    }

    // A few large files, as sites keep: an export, a bundle, a video, an archive of pages.
    std::vector<std::string> planted;
    struct Large {
        const char* path;
        FileKind kind;
        size_t megabytes;
    };
    const Large large[] = {{"site01/vendor/export.php", FileKind::Php, 25},
                           {"site02/js/bundle.js", FileKind::MinifiedJs, 30},
                           {"site03/media/intro.mp4", FileKind::Binary, 45},
                           {"site04/archive/docs.html", FileKind::Html, 20}};
    for (const Large& file : large) {
        content.clear();
        AppendContent(file.kind, random, file.megabytes << 20, content);
        if (file.kind == FileKind::Php) {
            // A scanner finds this match only if it reads past the 25 MiB of generated text before
            // it.
            content += "\nASSERT(\n\n$_COOKIE['k']);\n";   // injected at the very end
            planted.push_back(file.path);
        }
        if (!write(file.path))
            return 2;
    }

    std::string nearMisses;
    for (PlantedFile& file : MakePlantedFiles(random)) {
        // Only the content is moved out; path and matches are still needed below.
        content = std::move(file.content);
        if (!write(file.path))
            return 2;
        if (file.matches)
            planted.push_back(file.path);
        else
            nearMisses += file.path + "\n";
    }
    std::string plantedList;
    for (const std::string& path : planted)
        plantedList += path + "\n";
    // Both lists lie beside webroot, not in it, so a scan of the web root doesn't read them.
    if (!WriteFile(out + "/planted.txt", plantedList) || !WriteFile(out + "/nearmiss.txt", nearMisses))
        return 2;
    std::printf("web root: %zu files, %.1f MB, %zu planted, in %s\n", files, static_cast<double>(bytes) / 1048576.0,
                planted.size(), root.c_str());
    return 0;
}

int MakeRules(const std::string& keywordFile, const std::string& out)
{
    std::ifstream in(keywordFile, std::ios::binary);
    if (!in)
        return 2;
    std::vector<std::string> keywords;
    for (std::string line; std::getline(in, line);) {
        const std::string_view keyword = policy::TrimSpace(line);
        // keyword is only a view, so the list takes a string of its own before the next getline
        // overwrites line. Blank lines and those starting with # are skipped.
        if (!keyword.empty() && keyword[0] != '#')
            keywords.emplace_back(keyword);
    }
    const bool written = WriteFile(out + "/keywords.yar", YaraHexRules(keywords)) &&
                         WriteFile(out + "/grep-patterns.txt", LongestPieces(keywords));
    return written ? 0 : 2;
}
}

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // argc counts the program's name too: one argument after "webroot" makes 3.
    if (command == "webroot" && argc == 3)
        return MakeWebRoot(argv[2]);
    if (command == "rules" && argc == 4)
        return MakeRules(argv[2], argv[3]);
    std::fprintf(stderr, "usage: make_scan_bench webroot OUTDIR | rules KEYWORDS OUTDIR\n");
    return 2;
}
