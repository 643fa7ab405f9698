// kwscan: the keyword interception of the engine over folder trees, natively.
//   kwscan --keywords FILE [--types asp,aspx,...] [--all-types] DIR...
// Prints "path<TAB>keyword<TAB>offset" for every file that holds a keyword (offset: the first byte
// of the match), then a summary on stderr. Exit status: 0 nothing matched, 1 some file matched,
// 2 an error (bad arguments, keyword file, a folder or file that could not be read).
#include "Engine.h"
#include "KeywordFile.h"
#include "PosixFileSystem.h"
#include "TreeScan.h"

#include <chrono>
#include <cstdio>
#include <cstring>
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
    std::vector<std::string> roots;
};

int Usage()
{
    std::fprintf(stderr, "usage: kwscan --keywords FILE [--types asp,aspx,...] [--all-types] DIR...\n");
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
        else if (arg == "--threads" && i + 1 < argc)
            ++i;   // one thread: the scan is bound by memory and the disk's cache, see the benchmark
        else if (!arg.empty() && arg[0] != '-')
            args.roots.push_back(arg);
        else
            return false;
    }
    return !args.keywordFile.empty() && !args.roots.empty();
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
    std::ifstream file(args.keywordFile, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "kwscan: cannot read %s\n", args.keywordFile.c_str());
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    RuleSet rules;
    rules[ListId::ScanKeywords] = ParseKeywordLines(text);
    rules[ListId::ScanScriptTypes] = SplitTypes(args.types);
    for (const std::string& root : args.roots)
        rules[ListId::ScanMonitoredDirs].push_back(RulePathOf(root));
    const Engine engine(std::move(rules));

    PosixFileSystem files;
    ScanOptions options;
    options.changeVerdicts = false;
    options.anyType = args.allTypes;
    TreeScan scan(engine, files, options);
    scan.onHit = [](const ScanHit& hit) {
        std::printf("%s\t%.*s\t%llu\n", hit.path.c_str(), static_cast<int>(hit.read.rule->text.size()),
                    hit.read.rule->text.data(), static_cast<unsigned long long>(hit.read.keywordOffset));
    };

    const auto started = std::chrono::steady_clock::now();
    for (const std::string& root : args.roots)
        scan.Scan({root, RulePathOf(root)});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fflush(stdout);

    const ScanCounters& counts = scan.Counters();
    const double megabytes = static_cast<double>(counts.bytes) / (1024.0 * 1024.0);
    std::fprintf(stderr,
                 "kwscan: %llu files, %.1f MB, %.3f s, %.1f MB/s, %llu hits, %llu unreadable, %llu links skipped\n",
                 static_cast<unsigned long long>(counts.files), megabytes, seconds,
                 seconds > 0 ? megabytes / seconds : 0.0, static_cast<unsigned long long>(counts.hits),
                 static_cast<unsigned long long>(counts.unreadableFiles + counts.unreadableDirectories),
                 static_cast<unsigned long long>(counts.skippedLinks));
    if (counts.unreadableFiles || counts.unreadableDirectories)
        return 2;
    return counts.hits ? 1 : 0;
}
