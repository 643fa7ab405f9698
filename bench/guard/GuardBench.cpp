// The guard's speed and cost on a site of 10,000 files: its first start beside a plain copy, a
// restart, a reconcile pass, the time from a write to its undo, a storm, the index's memory and the
// CPU it takes when nothing happens. One line per figure, beside its target. "--smoke" runs every
// step on a small site, to show that the benchmark still works.
#include "BenchSite.h"
#include "GuardThread.h"
#include "UndoTimings.h"

#include "Guard.h"
#include "RuleSet.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Scale {
    const char* root;
    SiteShape shape;
    int writes;          // for each series of the latency figure
    int storm;
    DWORD idleMs;
    DWORD settleMs;      // the drive's journal commits every 5 s
    int rounds;          // of the first start and the copy
};
const Scale kFull = {"d:\\guardbench", {10000, 530ull << 20, 8}, 200, 1000, 60000, 6000, 3};
const Scale kSmoke = {"d:\\guardbench-smoke", {300, 0, 2}, 20, 100, 3000, 0, 1};

constexpr double kMB = 1e6;

void Settle(const Scale& scale) { Sleep(scale.settleMs); }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

struct Places {
    std::string site, copy, guard;
    guard::GuardPlaces forGuard() const
    {
        return {guard + "\\Baseline", guard + "\\Quarantine", guard + "\\qelFileMon.log", guard + "\\status.txt"};
    }
};

std::unique_ptr<guard::Guard> MakeGuard(const Places& places)
{
    policy::RuleSet rules;
    rules[policy::ListId::StrictMonitoredDirs] = {places.site};
    return std::make_unique<guard::Guard>(rules, guard::GuardSettings(), places.forGuard(), nullptr);
}

double TimedStart(guard::Guard& guard)
{
    const double start = Now();
    guard.Start([] {});
    return Now() - start;
}

// CopyFile of every file into a scratch tree on the same drive, folders made on the way.
double TimedCopy(const Tree& tree, const std::string& from, const std::string& to)
{
    const double start = Now();
    bool ok = MakeFolder(to);
    for (const std::string& folder : tree.folders)
        ok = ok && MakeFolder(to + folder.substr(from.size()));
    for (const TreeFile& file : tree.files)
        ok = ok && CopyFileW(policy::WidePath(file.path).c_str(), policy::WidePath(to + file.path.substr(from.size())).c_str(),
                             FALSE);
    return ok ? Now() - start : -1;
}

// The smallest file right in a folder: the one the latency figure changes over and over.
std::string SmallestIn(const Tree& tree, const std::string& folder)
{
    const TreeFile* smallest = nullptr;
    for (const TreeFile& file : tree.files)
        if (file.path.compare(0, folder.size() + 1, folder + "\\") == 0 && file.path.find('\\', folder.size() + 1) == std::string::npos &&
            (!smallest || file.bytes < smallest->bytes))
            smallest = &file;
    return smallest ? smallest->path : std::string();
}

void PrintCounts(const char* when, const guard::GuardCounts& counts)
{
    std::printf("  guard's counts %s: quarantined %llu, restored %llu, failed %llu\n", when,
                static_cast<unsigned long long>(counts.quarantined), static_cast<unsigned long long>(counts.restored),
                static_cast<unsigned long long>(counts.failed));
}

// Prints one series; false when a write was not undone.
bool PrintSeries(const char* name, const UndoSeries& series, bool targeted)
{
    const double median = Percentile(series.ms, 0.5), p99 = Percentile(series.ms, 0.99);
    std::printf("5 %-26s median %6.1f ms, p99 %6.1f ms, max %6.1f ms over %zu writes", name, median, p99,
                Percentile(series.ms, 1.0), series.ms.size());
    if (targeted)
        std::printf(" (target: median at most 50 ms, p99 at most 250 ms) %s", Verdict(median <= 50 && p99 <= 250));
    else
        std::printf(" (no target)");
    std::printf("\n");
    if (series.notUndone)
        std::printf("  NOT UNDONE: %d writes\n", series.notUndone);
    return series.notUndone == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const Scale& scale = smoke ? kSmoke : kFull;
    const std::string root = scale.root;
    const Places places{root + "\\site", root + "\\copy", root + "\\guard"};
    bool sound = true;

    std::printf("guard benchmark in %s (MB = 10^6 bytes)%s\n", root.c_str(),
                smoke ? "; a smoke run on a small site: its figures say nothing of the targets" : "");
    std::fflush(stdout);
    MakeFolder(root);
    BenchSite site;
    const double madeIn = Now();
    if (!EnsureSite(places.site, scale.shape, site))
        return std::printf("the site could not be written in %s\n", places.site.c_str()), 1;
    const double siteBytes = static_cast<double>(site.tree.bytes);
    std::printf("1 site: %zu files, %.1f MB (%.1f MiB), %zu folders %d levels deep, files of %llu bytes to %.1f MB; %s\n",
                site.tree.files.size(), siteBytes / kMB, siteBytes / 1048576.0, site.tree.folders.size(), site.depth,
                static_cast<unsigned long long>(site.smallest), static_cast<double>(site.largest) / kMB,
                site.generated ? ("generated now, " + std::to_string(static_cast<int>(Now() - madeIn)) + " s").c_str()
                               : "reused (stamp fits)");
    std::fflush(stdout);

    RemoveTree(places.copy);
    // Both readers find the site in the cache.
    ReadThrough(site.tree);

    // Each timed step that writes begins on a quiet drive: files just deleted leave their metadata
    // for the next flush to write, and the guard flushes every object it keeps.
    std::vector<double> firsts, copies;
    std::unique_ptr<guard::Guard> guard;
    for (int round = 0; round < scale.rounds; ++round) {
        guard.reset();
        RemoveTree(places.guard);
        MakeFolder(places.guard);
        Settle(scale);
        guard = MakeGuard(places);
        firsts.push_back(TimedStart(*guard));
        Settle(scale);
        copies.push_back(TimedCopy(site.tree, places.site, places.copy));
        RemoveTree(places.copy);
        if (copies.back() < 0)
            return std::printf("the plain copy failed\n"), 1;
    }
    Settle(scale);
    const double firstSeconds = Percentile(firsts, 0), copySeconds = Percentile(copies, 0);
    const size_t protectedFiles = guard->Baseline().Files();
    const double firstRate = siteBytes / firstSeconds / kMB, copyRate = siteBytes / copySeconds / kMB;
    std::printf("2 first start: %.2f s, %.0f MB/s; plain copy: %.2f s, %.0f MB/s; ratio %.2f, best of %d each (target: at "
                "least 0.5) %s\n",
                firstSeconds, firstRate, copySeconds, copyRate, firstRate / copyRate, scale.rounds,
                Verdict(firstRate / copyRate >= 0.5));
    for (int round = 0; round < scale.rounds; ++round)
        std::printf("  round %d: first start %.2f s, copy %.2f s\n", round + 1, firsts[round], copies[round]);
    std::printf("  protected files: %zu of %zu\n", protectedFiles, site.tree.files.size());
    if (protectedFiles != site.tree.files.size())
        sound = false;
    std::fflush(stdout);

    std::vector<double> restarts;
    for (int round = 0; round < scale.rounds; ++round) {
        // A restart after a clean stop (a stop after an unclean one compares by content).
        guard->RecordCleanStop();
        guard.reset();
        guard = MakeGuard(places);
        restarts.push_back(TimedStart(*guard));
    }
    const double restartSeconds = Percentile(restarts, 0);
    std::printf("3 restart, site unchanged: %.2f s, %.3f of the first start, best of %d (target: at most 0.1) %s\n",
                restartSeconds, restartSeconds / firstSeconds, scale.rounds, Verdict(restartSeconds <= firstSeconds / 10));
    std::printf("  rounds:");
    for (double seconds : restarts)
        std::printf(" %.2f s", seconds);
    std::printf("\n");
    const double probeStart = Now();
    const bool subtrees = guard::SubtreeNotificationsWork(places.guard + "\\probe");
    std::printf("  watches: %s, %zu of them; telling which took %.2f s of each start\n",
                guard->WatchesSubtrees() ? "each monitored root with its subtree"
                                         : "each folder on its own (a watch does not see its subfolders here)",
                guard->Watches(), Now() - probeStart);
    if (subtrees != guard->WatchesSubtrees())
        std::printf("  the probe now says otherwise: %s\n", subtrees ? "subtrees" : "each folder");
    std::fflush(stdout);

    std::vector<double> passes;
    for (int i = 0; i < 5; ++i) {
        const double start = Now();
        guard->Reconcile();
        passes.push_back(Now() - start);
    }
    std::printf("4 reconcile pass, nothing changed: median %.3f s, slowest %.3f s of 5 (target: at most 0.5 s) %s\n",
                Percentile(passes, 0.5), Percentile(passes, 1.0), Verdict(Percentile(passes, 0.5) <= 0.5));
    PrintCounts("after the starts and passes", guard->Status().counts);
    std::fflush(stdout);

    const std::string nested = places.site + "\\site01\\include\\lib\\vendor\\mail\\src";
    {
        GuardThread running(*guard);
        sound = PrintSeries("top level, new file:", TimeNewFiles(places.site, scale.writes), true) && sound;
        sound = PrintSeries("top level, changed file:", TimeChangedFile(SmallestIn(site.tree, places.site), scale.writes), true) &&
                sound;
        sound = PrintSeries("nested (6 levels), new:", TimeNewFiles(nested, scale.writes), false) && sound;
        sound = PrintSeries("nested (6 levels), changed:", TimeChangedFile(SmallestIn(site.tree, nested), scale.writes), false) &&
                sound;
        std::fflush(stdout);
    }
    const guard::GuardCounts beforeStorm = guard->Status().counts;
    PrintCounts("after the writes", beforeStorm);

    StormResult storm;
    {
        GuardThread running(*guard);
        storm = DropStorm(places.site + "\\site01\\upload\\2024\\06", scale.storm, 120);
    }
    const guard::GuardCounts afterStorm = guard->Status().counts;
    std::printf("6 storm of %d files in one folder: written in %.2f s, %s in %.2f s from the first write; quarantined %llu, "
                "failed %llu\n",
                scale.storm, storm.writeSeconds, storm.left ? "NOT ALL undone" : "all undone", storm.undoneSeconds,
                static_cast<unsigned long long>(afterStorm.quarantined - beforeStorm.quarantined),
                static_cast<unsigned long long>(afterStorm.failed - beforeStorm.failed));
    if (storm.left) {
        std::printf("  MISSED: %zu files still there\n", storm.left);
        sound = false;
    }
    std::fflush(stdout);

    const double perFile = static_cast<double>(guard->Baseline().MemoryBytes()) / static_cast<double>(guard->Baseline().Files());
    std::printf("7 index memory: %.0f bytes a protected file, %.2f MB for %zu files (target: at most 200) %s\n", perFile,
                static_cast<double>(guard->Baseline().MemoryBytes()) / kMB, guard->Baseline().Files(), Verdict(perFile <= 200));
    std::fflush(stdout);

    {
        // Run compares the tree a reconcile period after it begins: inside the minute, near its end.
        GuardThread idle(*guard);
        Sleep(500);
        const double thread0 = idle.CpuSeconds(), process0 = ProcessCpuSeconds(), start = Now();
        Sleep(scale.idleMs - std::min<DWORD>(scale.idleMs, 2000));
        const double threadBeforePass = idle.CpuSeconds() - thread0;
        Sleep(std::min<DWORD>(scale.idleMs, 2000));
        const double wall = Now() - start;
        const double threadSeconds = idle.CpuSeconds() - thread0;
        const double thread = threadSeconds / wall * 100, process = (ProcessCpuSeconds() - process0) / wall * 100;
        std::printf("8 idle CPU over %.0f s, nothing changing: guard thread %.2f%%, whole process %.2f%% of one core "
                    "(target: under 1%%) %s\n",
                    wall, thread, process, Verdict(thread < 1 && thread >= 0));
        std::printf("  the guard thread's CPU: %.3f s, of which %.3f s in the last 2 s, when a reconcile pass is due (every %u s)\n",
                    threadSeconds, threadSeconds - threadBeforePass, guard::GuardSettings().reconcileSeconds);
    }
    PrintCounts("at the end", guard->Status().counts);
    std::printf("%s\n", sound ? "every write was undone" : "SOMETHING WAS NOT UNDONE (see above)");
    return sound ? 0 : 1;
}
