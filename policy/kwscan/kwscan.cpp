// kwscan: the keyword interception of the engine over folder trees, natively, with the web-shell
// detector beside the keywords when asked.
//   kwscan [--keywords FILE] [--detector] [--types asp,aspx,...] [--all-types] [--threads N] DIR...
// Prints "path<TAB>keyword<TAB>offset" for every file that holds a keyword (offset: the first byte
// of the match) and "path<TAB>detector RULE FAMILY<TAB>offset" for every other file the detector
// judges a shell, then a summary on stderr. A keyword file, --detector or both. Exit status: 0 nothing
// matched, 1 some file matched, 2 an error (bad arguments, keyword file, a folder or file that could
// not be read).
#include "Engine.h"
#include "KeywordFile.h"
#include "ParallelScan.h"
#include "PosixFileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace policy;

namespace {
const char kDefaultTypes[] = "asp,aspx,asa,cer,cdx,ashx,asmx,php,phtml,php3,php4,php5,jsp";

struct Arguments {
    std::string keywordFile;
    std::string types = kDefaultTypes;
    bool allTypes = false;
    bool detector = false;
    unsigned threads = 1;
    std::vector<std::string> roots;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: kwscan [--keywords FILE] [--detector] [--types asp,aspx,...] [--all-types] [--threads N] DIR...\n");
    return 2;
}

bool Parse(int argc, char** argv, Arguments& args)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--keywords" || arg == "--types") && i + 1 < argc)
            (arg == "--keywords" ? args.keywordFile : args.types) = argv[++i];
        else if (arg == "--all-types")
            args.allTypes = true;
        else if (arg == "--detector")
            args.detector = true;
        else if (arg == "--threads" && i + 1 < argc)
            args.threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (!arg.empty() && arg[0] != '-')
            args.roots.push_back(arg);
        else
            return false;
    }
    return (!args.keywordFile.empty() || args.detector) && !args.roots.empty();
}

std::vector<std::string> SplitTypes(const std::string& list)
{
    std::vector<std::string> types;
    std::stringstream in(list);
    for (std::string type; std::getline(in, type, ',');)
        if (!type.empty())
            types.push_back(type);
    return types;
}

// The folder as the rules name it: under a made-up drive, with backslashes, so "/" is a whole drive.
std::string RulePathOf(const std::string& root)
{
    std::string path = "k:";
    if (root.empty() || root[0] != '/')
        path += '\\';
    for (char c : root)
        path += c == '/' ? '\\' : c;
    return path;
}
}

int main(int argc, char** argv)
{
    Arguments args;
    if (!Parse(argc, argv, args))
        return Usage();
    RuleSet rules;
    if (!args.keywordFile.empty()) {
        std::ifstream file(args.keywordFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "kwscan: cannot read %s\n", args.keywordFile.c_str());
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        rules[ListId::ScanKeywords] = ParseKeywordLines(text);
    }
    rules[ListId::ScanScriptTypes] = SplitTypes(args.types);
    for (const std::string& root : args.roots)
        rules[ListId::ScanMonitoredDirs].push_back(RulePathOf(root));
    const Engine engine(std::move(rules), args.detector ? DetectorSetting::Enforce : DetectorSetting::Off);

    PosixFileSystem files;
    ScanOptions options;
    options.changeVerdicts = false;
    options.anyType = args.allTypes;
    std::vector<ScanRoot> roots;
    for (const std::string& root : args.roots)
        roots.push_back({root, RulePathOf(root)});

    const auto started = std::chrono::steady_clock::now();
    std::vector<ScanHit> hits;
    const ScanCounters counts = ScanInParallel(engine, files, roots, options, args.threads, hits);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    uint64_t shells = 0;
    for (const ScanHit& hit : hits) {
        if (hit.read.mode == Mode::Detector) {
            ++shells;
            std::printf("%s\tdetector %s %s\t%llu\n", hit.path.c_str(), hit.read.finding->rule.c_str(),
                        hit.read.finding->family.c_str(), static_cast<unsigned long long>(hit.read.finding->offset));
        } else {
            std::printf("%s\t%.*s\t%llu\n", hit.path.c_str(), static_cast<int>(hit.read.rule->text.size()),
                        hit.read.rule->text.data(), static_cast<unsigned long long>(hit.read.keywordOffset));
        }
    }
    std::fflush(stdout);

    const double megabytes = static_cast<double>(counts.bytes) / (1024.0 * 1024.0);
    std::fprintf(stderr,
                 "kwscan: %llu files, %.1f MB, %.3f s, %.1f MB/s, %llu hits (%llu by the detector), %llu unreadable, "
                 "%llu links skipped\n",
                 static_cast<unsigned long long>(counts.files), megabytes, seconds,
                 seconds > 0 ? megabytes / seconds : 0.0, static_cast<unsigned long long>(counts.hits),
                 static_cast<unsigned long long>(shells),
                 static_cast<unsigned long long>(counts.unreadableFiles + counts.unreadableDirectories),
                 static_cast<unsigned long long>(counts.skippedLinks));
    if (counts.unreadableFiles || counts.unreadableDirectories)
        return 2;
    return counts.hits ? 1 : 0;
}
