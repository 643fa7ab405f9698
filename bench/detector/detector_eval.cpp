// Runs the web-shell detector (and, with --keywords, the keyword matcher) over files and folders and
// prints one line a file: "<verdict> <rule> <family> <path>", verdict "shell" or "clean", and with
// --keywords a second column "kw" when a keyword matched. For tuning the rules on a corpus; the
// official evaluation is scripts/eval-keywords.sh.
//   detector_eval [--keywords FILE] [--block N | --random-blocks] [--chain] PATH...
#include "KeywordFile.h"
#include "KeywordSet.h"
#include "KeywordStream.h"
#include "ShellDetector.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Goes down folders depth first and appends each regular file. A path that stat cannot read, or
// that is neither a file nor a folder, adds nothing and prints nothing. Because stat follows
// links, a linked file or folder is taken as what it points to.
void Collect(const std::string& path, std::vector<std::string>& files) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return;
    if (S_ISREG(st.st_mode)) {
        files.push_back(path);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    while (dirent* e = readdir(dir)) {
        // These two entries lead back to this folder and its parent, so entering them would keep
        // the recursion from ending.
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        Collect(path + "/" + e->d_name, files);
    }
    closedir(dir);
}

// Text after the last dot, without the dot and with its case kept: "a/b.inc.php" gives "php". A
// dot before the last slash belongs to a folder, so "site.d/readme" gives an empty type.
std::string TypeOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

} // namespace

int main(int argc, char** argv) {
    std::string keywordFile;
    size_t block = 1 << 16;
    bool randomBlocks = false;
    bool chain = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that takes a value counts as one only when an argument follows; as the last
        // argument it falls through to Collect as a path. A block size of 0 is raised to 1, since
        // the feeding loop would not advance otherwise.
        if (a == "--keywords" && i + 1 < argc)
            keywordFile = argv[++i];
        else if (a == "--block" && i + 1 < argc)
            block = std::max<size_t>(1, std::stoul(argv[++i]));
        else if (a == "--random-blocks")
            randomBlocks = true;
        else if (a == "--chain")
            chain = true;
        else
            Collect(a, files);
    }
    // Stays null without --keywords, and then so does the stream. Declared before the stream built
    // on it, so it is destroyed after it.
    std::unique_ptr<policy::KeywordSet> keywords;
    if (!keywordFile.empty()) {
        std::ifstream in(keywordFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        keywords = std::make_unique<policy::KeywordSet>(policy::ParseKeywordLines(text.str()));
    }
    std::unique_ptr<policy::KeywordStream> stream;
    if (keywords)
        stream = std::make_unique<policy::KeywordStream>(*keywords);

    policy::ShellDetector detector;
    // The fixed seed makes --random-blocks cut the same files, given in the same order, into the
    // same blocks on every run.
    std::mt19937 random(1);
    std::vector<char> content;
    for (const std::string& path : files) {
        const policy::ScriptLanguage language = policy::LanguageOfType(TypeOf(path));
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        // Opening at the end makes tellg the file's size. A file that cannot be opened gets size
        // 0, is judged as empty content and still has its line printed.
        content.resize(in ? static_cast<size_t>(in.tellg()) : 0);
        in.seekg(0);
        in.read(content.data(), static_cast<std::streamsize>(content.size()));
        // One detector serves every file, so it is reset with the new file's language and type
        // before the first block.
        detector.Reset(language, TypeOf(path));
        bool keyword = false;
        if (stream) {
            stream->Reset();
            // The matcher gets the whole file in one call; the block options affect the detector
            // alone.
            keyword = stream->Feed(content.data(), content.size());
        }
        size_t at = 0;
        while (at < content.size()) {
            // Random blocks run from 1 to 4096 bytes. The next line trims the last block to what
            // is left: with the default of 65,536, a file of 70,000 bytes is fed as 65,536 and
            // then 4,464.
            size_t n = randomBlocks ? 1 + random() % 4096 : block;
            n = std::min(n, content.size() - at);
            detector.Feed(content.data() + at, n);
            at += n;
        }
        // Asked for once the last block is in; no finding means "clean", with dashes for rule and
        // family.
        const std::optional<policy::DetectorFinding> found = detector.Finish();
        std::printf("%s %s %s %s%s\n", found ? "shell" : "clean", found ? found->rule.c_str() : "-",
                    found ? found->family.c_str() : "-", keywords ? (keyword ? "kw " : "-- ") : "", path.c_str());
        if (found && chain) {
            std::printf("    offset %llu\n", static_cast<unsigned long long>(found->offset));
            for (const policy::DetectorStep& step : found->chain)
                std::printf("    line %llu: %s\n", static_cast<unsigned long long>(step.line), step.text.c_str());
        }
    }
    return 0;
}
