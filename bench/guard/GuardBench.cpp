// The guard's speed and cost on a site of 10,000 files: its first start beside a plain copy, a
// restart after a clean stop and after an unclean one, baseline accept of the whole site, a
// reconcile pass, the time from a write to its undo (and from a web shell dropped into a
// keyword-monitored folder to its quarantine), a storm, the index's memory, the CPU it
// takes when nothing happens and baseline publish of one file with protection on. One line per figure, beside its target. "--smoke" runs every
// step on a small site, to show that the benchmark still works.
#include "BenchSite.h"
#include "Figures.h"
#include "GuardLog.h"
#include "GuardThread.h"
#include "StartProfile.h"
#include "UndoTimings.h"

#include "Random.h"
#include "SiteText.h"

#include "AcceptRequest.h"
#include "Guard.h"
#include "GuardFiles.h"
#include "PublishRequest.h"
#include "RuleSet.h"
#include "Win32FileSystem.h"
#include "WholeFile.h"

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

struct Places {
    std::string root, site, copy, guard;
    std::string keywordSite;   // under keyword interception only: judged by keywords and detector
    guard::GuardPlaces forGuard() const
    {
        return {guard + "\\Baseline", guard + "\\Quarantine", guard + "\\qelFileMon.log", guard + "\\status.txt"};
    }
};

std::unique_ptr<guard::Guard> MakeGuard(const Places& places)
{
    policy::RuleSet rules;
    rules[policy::ListId::StrictMonitoredDirs] = {places.site};
    rules[policy::ListId::ScanMonitoredDirs] = {places.keywordSite};
    rules[policy::ListId::ScanScriptTypes] = {"php"};
    rules[policy::ListId::ScanKeywords] = {"eval(*$_post"};
    return std::make_unique<guard::Guard>(rules, guard::GuardSettings(), places.forGuard(), nullptr);
}

double TimedStart(guard::Guard& guard)
{
    const double start = Now();
    guard.Start([] {});
    return Now() - start;
}

// What the steps share: the site, the guard as the last step left it, the figures later ones are
// set against, and whether every check held.
struct Bench {
    const Scale& scale;
    Places places;
    BenchSite site;
    std::unique_ptr<guard::Guard> guard;
    Rounds firstStarts, copies;
    Rounds hashOnce;      // every protected byte read and hashed once
    bool allProtected = true;
    int lateWrites = 0;       // stood past the wait for their undo
    size_t writesStayed = 0;  // files of the site not as they were once the writes were over
};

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

// Prints one series; its writes that stood past the wait go to late.
void PrintSeries(const char* name, const UndoSeries& series, bool targeted, int& late)
{
    const double median = Percentile(series.ms, 0.5), p99 = Percentile(series.ms, 0.99);
    std::printf("5 %-26s median %6.1f ms, p99 %6.1f ms, max %6.1f ms over %zu writes", name, median, p99,
                Percentile(series.ms, 1.0), series.ms.size());
    if (targeted)
        std::printf(" (target: median at most 50 ms, p99 at most 250 ms) %s", Verdict(median <= 50 && p99 <= 250));
    else
        std::printf(" (no target)");
    std::printf("\n");
    if (series.refused)
        std::printf("  writes refused, the guard holding the file (nothing written, nothing to undo): %d\n", series.refused);
    if (series.late)
        std::printf("  NOT UNDONE within %.0f s: %d writes\n", kUndoTimeoutSeconds, series.late);
    late += series.late;
}

// 2: the first start on an empty store beside a plain copy, round by round, each on a settled drive;
// then the steps it is made of, each alone.
void FirstStart(Bench& b)
{
    const Scale& scale = b.scale;
    for (int round = 0; round < scale.rounds; ++round) {
        b.guard.reset();
        RemoveTree(b.places.guard);
        MakeFolder(b.places.guard);
        Settle(scale);
        b.guard = MakeGuard(b.places);
        b.firstStarts.seconds.push_back(TimedStart(*b.guard));
        Settle(scale);
        b.copies.seconds.push_back(TimedCopy(b.site.tree, b.places.site, b.places.copy));
        RemoveTree(b.places.copy);
    }
    Settle(scale);
    PrintFigure("2", "plain copy of the site (CopyFile, one thread)", b.copies, Target::Info("what the first start is set against"));
    PrintFigure("2", "first start, empty store", b.firstStarts, Target::Speed(0.5, b.copies, "the plain copy"));
    const double bytes = static_cast<double>(b.site.tree.bytes);
    std::printf("  speeds by the medians: first start %.0f MB/s, plain copy %.0f MB/s\n", bytes / b.firstStarts.Median() / kMB,
                bytes / b.copies.Median() / kMB);
    const size_t protectedFiles = b.guard->Baseline().Files();
    std::printf("  protected files: %zu of %zu\n", protectedFiles, b.site.tree.files.size());
    b.allProtected = protectedFiles == b.site.tree.files.size();

    b.hashOnce = TimeRounds(scale.rounds, nullptr, [&] { return HashEvery(b.site.tree); });
    PrintFigure("2", "every protected file read and hashed once, one thread", b.hashOnce,
                Target::Info("what a start that hashes the whole site is set against"));
    std::printf("  the first start's steps, each alone, once:\n");
    std::printf("    the walk of the site (%zu folders): %.2f s\n", b.site.tree.folders.size(), TimedWalk(b.places.site));
    Settle(scale);
    const double flushed = TimedFlushedCopy(b.site.tree, b.places.site, b.places.copy, 4);
    RemoveTree(b.places.copy);
    std::printf("    a plain copy with each copy flushed, four threads: %.2f s\n", flushed);
    Settle(scale);
    const std::string store = b.places.root + "\\profile-store";
    const double kept = TimedKeepAll(b.site.tree, store);
    RemoveTree(store);
    std::printf("    every file kept into an empty store, as the start keeps them (four threads): %.2f s\n", kept);
    std::fflush(stdout);
    Settle(scale);
}

// 3: starts after a clean stop, the store full and the site unchanged.
void Restart(Bench& b)
{
    const Rounds restarts = TimeRounds(
        b.scale.rounds,
        [&] {
            // A restart after a clean stop (a start after an unclean one compares by content).
            b.guard->RecordCleanStop();
            b.guard.reset();
            b.guard = MakeGuard(b.places);
        },
        [&] {
            b.guard->Start([] {});
            return true;
        });
    PrintFigure("3", "restart, site unchanged", restarts, Target::Times(0.1, b.firstStarts, "the first start"));
    const double probeStart = Now();
    const bool subtrees = guard::SubtreeNotificationsWork(b.places.guard + "\\probe");
    std::printf("  watches: %s, %zu of them; telling which took %.2f s of each start\n",
                b.guard->WatchesSubtrees() ? "each monitored root with its subtree"
                                           : "each folder on its own (a watch does not see its subfolders here)",
                b.guard->Watches(), Now() - probeStart);
    if (subtrees != b.guard->WatchesSubtrees())
        std::printf("  the probe now says otherwise: %s\n", subtrees ? "subtrees" : "each folder");
    std::fflush(stdout);

    const std::string stopped = b.places.forGuard().baseline + "\\stopped.txt";
    const Rounds unclean = TimeRounds(
        b.scale.rounds,
        [&] {
            b.guard.reset();
            RemoveFile(stopped);
            b.guard = MakeGuard(b.places);
        },
        [&] {
            b.guard->Start([] {});
            return true;
        });
    PrintFigure("3b", "start after an unclean stop, site unchanged", unclean,
                Target::Times(1.2, b.hashOnce, "one hashing of the site"));
    // The stored copies are read after the start has reported running: how long that takes beyond it.
    const double checkFrom = Now();
    b.guard->FinishCopyCheck();
    std::printf("  then every stored copy verified on a background thread: %.2f s more after the last round's start; copies "
                "found damaged: %zu\n",
                Now() - checkFrom, b.guard->Status().lostCopies.size());
    std::fflush(stdout);
}

// 3c: baseline accept of every file of the site: the request as qelFileMonRules writes it (each file
// hashed as the administrator sees it), then the start that takes it.
void AcceptAll(Bench& b)
{
    const std::string request = b.places.forGuard().baseline + "\\accept.txt";
    const Rounds accepts = TimeRounds(
        b.scale.rounds,
        [&] {
            b.guard->RecordCleanStop();
            b.guard.reset();
        },
        [&] {
            guard::AcceptRequest accept;
            accept.who = "bench";
            for (const TreeFile& file : b.site.tree.files) {
                guard::AcceptRequest::File named;
                named.path = file.path;
                if (!guard::HashFile(file.path, named.hash))
                    break;
                accept.files.push_back(named);
            }
            const bool written = accept.files.size() == b.site.tree.files.size() &&
                                 WriteNew(request, guard::FormatAcceptRequest(accept));
            b.guard = MakeGuard(b.places);
            b.guard->Start([] {});
            return written && !Exists(request);
        });
    PrintFigure("3c", "baseline accept of every file, request and start", accepts, Target::Times(1.0, b.firstStarts, "the first start"));
    std::fflush(stdout);
}

// 4: the reconcile pass with nothing changed.
void ReconcilePass(Bench& b)
{
    const Rounds passes = TimeRounds(5, nullptr, [&] {
        b.guard->Reconcile();
        return true;
    });
    PrintFigure("4", "reconcile pass, nothing changed", passes, Target::Seconds(0.5));
    PrintCounts("after the starts and passes", b.guard->Status().counts);
    std::fflush(stdout);
}

// A page of the site's kind whose last lines run the visitor's command: no keyword names it, so it
// is the detector, reading the whole page, that sends it to quarantine.
std::string ShellPage(size_t bytes)
{
    Random random(20261214);
    std::string page;
    AppendContent(FileKind::Php, random, bytes, page);
    page += "\n<?php\n$command = $_POST['c'];\n$output = shell_exec($command);\necho $output;\n?>\n";
    return page;
}

// 5 and 6: writes while the guard runs, one at a time and as a storm.
void Writes(Bench& b)
{
    const std::string& site = b.places.site;
    const std::string nested = site + "\\site01\\include\\lib\\vendor\\mail\\src";
    int late = 0;
    {
        GuardThread running(*b.guard);
        const int writes = b.scale.writes;
        PrintSeries("top level, new file:", TimeNewFiles(site, writes), true, late);
        PrintSeries("top level, changed file:", TimeChangedFile(SmallestIn(b.site.tree, site), writes), true, late);
        PrintSeries("nested (6 levels), new:", TimeNewFiles(nested, writes), false, late);
        PrintSeries("nested (6 levels), changed:", TimeChangedFile(SmallestIn(b.site.tree, nested), writes), false, late);
        const guard::GuardCounts before = b.guard->Status().counts;
        const std::string page = ShellPage(48 * 1024);
        PrintSeries("keyword folder, new shell:", TimeDroppedShells(b.places.keywordSite, writes, page), true, late);
        std::printf("  each a %.0f KB page whose last lines run the visitor's command, which no keyword names: "
                    "quarantined by the detector %llu of %d\n",
                    static_cast<double>(page.size()) / 1024,
                    static_cast<unsigned long long>(b.guard->Status().counts.quarantined - before.quarantined), writes);
        std::fflush(stdout);
    }
    const guard::GuardCounts beforeStorm = b.guard->Status().counts;
    PrintCounts("after the writes", beforeStorm);

    StormResult storm;
    {
        GuardThread running(*b.guard);
        storm = DropStorm(site + "\\site01\\upload\\2024\\06", b.scale.storm, 120);
    }
    const guard::GuardCounts afterStorm = b.guard->Status().counts;
    std::printf("6 storm of %d files in one folder: written in %.2f s, %s in %.2f s from the first write; quarantined %llu, "
                "failed %llu\n",
                b.scale.storm, storm.writeSeconds, storm.left ? "NOT ALL undone" : "all undone", storm.undoneSeconds,
                static_cast<unsigned long long>(afterStorm.quarantined - beforeStorm.quarantined),
                static_cast<unsigned long long>(afterStorm.failed - beforeStorm.failed));
    if (storm.left)
        std::printf("  MISSED: %zu files still there\n", storm.left);
    b.lateWrites = late + static_cast<int>(storm.left);
    // Whatever each series saw, the site must be as it was: no file more, none gone, none changed.
    const TreeChanges changes = CompareTrees(b.site.tree, ListTree(site));
    b.writesStayed = changes.Count();
    if (changes.Count())
        std::printf("  THE SITE IS NOT AS IT WAS: %zu new, %zu gone, %zu changed, e.g. %s\n", changes.added.size(),
                    changes.removed.size(), changes.changed.size(),
                    (!changes.added.empty() ? changes.added : !changes.removed.empty() ? changes.removed : changes.changed)[0].c_str());
    else
        std::printf("  the site after the writes and the storm: as it was, file by file (size and last write time)\n");
    std::fflush(stdout);
}

// 7: the index's memory.
void IndexMemory(Bench& b)
{
    const guard::BaselineIndex& baseline = b.guard->Baseline();
    const double perFile = static_cast<double>(baseline.MemoryBytes()) / static_cast<double>(baseline.Files());
    std::printf("7 index memory: %.0f bytes a protected file, %.2f MB for %zu files (target: at most 200) %s\n", perFile,
                static_cast<double>(baseline.MemoryBytes()) / kMB, baseline.Files(), Verdict(perFile <= 200));
    std::fflush(stdout);
}

// 9: baseline publish of one file with protection on: from the request written as qelFileMonRules
// writes it (each round a new page, staged outside the site) to the guard's answer, which it writes
// once the page is in place and the saved index holds it. The tool's check that the service runs
// is left out: here the guard runs on a thread. False when a round failed or the baseline did not move.
bool PublishOne(Bench& b)
{
    const std::string staging = b.places.root + "\\staging";
    const std::string baseline = b.places.forGuard().baseline;
    const std::string requestPath = baseline + "\\" + guard::kPublishRequestName;
    const std::string answerPath = baseline + "\\" + guard::kPublishAnswerName;
    MakeFolder(staging);
    std::vector<std::pair<std::string, std::string>> published;   // target, bytes
    std::string text;
    Rounds rounds;
    {
        GuardThread running(*b.guard);
        rounds = TimeRounds(
            5,
            [&] {
                const std::string name = "published" + std::to_string(published.size()) + ".asp";
                const std::string bytes = "<% published page " + std::to_string(published.size()) + " %>";
                guard::PublishRequest request;
                request.who = "bench";
                request.source = staging + "\\" + name;
                request.target = b.places.site + "\\" + name;
                guard::PublishRequest::File file;
                WriteNew(request.source, bytes);
                guard::HashFile(request.source, file.hash);
                request.files.push_back(file);
                text = guard::FormatPublishRequest(request);
                published.emplace_back(request.target, bytes);
                RemoveFile(answerPath);
            },
            [&] {
                if (ReplaceWholeFile(requestPath.c_str(), text.data(), text.size()) != 1)
                    return false;
                std::optional<guard::PublishAnswer> answer;
                for (const double until = Now() + 30; !answer && Now() < until;) {
                    std::string reply;
                    if (guard::ReadSmallFile(answerPath, reply))
                        answer = guard::ParsePublishAnswer(reply);
                    if (!answer)
                        Sleep(5);
                }
                return answer && answer->refused.empty() && answer->placed == 1 && answer->notTaken.empty() &&
                       ReadAll(published.back().first) == published.back().second;
            });
    }
    PrintFigure("9", "baseline publish of one file, protection on, request to answer", rounds, Target::Seconds(0.1));
    // Read once the guard's thread has stopped: each page in the baseline with its own bytes.
    size_t moved = 0;
    for (const auto& [target, bytes] : published) {
        const size_t at = b.guard->Baseline().Find(target);
        moved += at != guard::BaselineIndex::npos && b.guard->Baseline().HashOf(at) == guard::Sha256Of(bytes.data(), bytes.size());
    }
    std::printf("  pages in the baseline with the published bytes: %zu of %zu\n", moved, published.size());
    // The site as it was generated, for the next run: the guard no longer runs.
    for (const auto& published_ : published)
        RemoveFile(published_.first);
    RemoveTree(staging);
    std::fflush(stdout);
    return !rounds.Failed() && moved == published.size();
}

// 8: the CPU the guard's process takes when nothing changes: every thread of it, as the service's
// process would be seen; the guard thread's share beside it. Run compares the tree a reconcile
// period after it begins: inside the minute, near its end.
void IdleCpu(Bench& b)
{
    GuardThread idle(*b.guard);
    Sleep(500);
    const double thread0 = idle.CpuSeconds(), process0 = ProcessCpuSeconds(), start = Now();
    const DWORD last = std::min<DWORD>(b.scale.idleMs, 2000);
    Sleep(b.scale.idleMs - last);
    const double threadBeforePass = idle.CpuSeconds() - thread0;
    Sleep(last);
    const double wall = Now() - start;
    const double threadSeconds = idle.CpuSeconds() - thread0, processSeconds = ProcessCpuSeconds() - process0;
    const double process = processSeconds / wall * 100, thread = threadSeconds / wall * 100;
    std::printf("8 idle CPU over %.0f s, nothing changing: the whole process %.2f%% of one core (target: under 1%%) %s; "
                "of which the guard thread %.2f%%\n",
                wall, process, Verdict(process >= 0 && process < 1), thread);
    std::printf("  the guard thread's CPU: %.3f s, of which %.3f s in the last 2 s, when a reconcile pass is due (every %u s); "
                "the process's: %.3f s\n",
                threadSeconds, threadSeconds - threadBeforePass, guard::GuardSettings().reconcileSeconds, processSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const Scale& scale = smoke ? kSmoke : kFull;
    const std::string root = scale.root;
    Bench b{scale, {root, root + "\\site", root + "\\copy", root + "\\guard", root + "\\keywords"}, {}, {}, {}, {}, {}, true, 0, 0};

    std::printf("guard benchmark in %s (MB = 10^6 bytes)%s\n", root.c_str(),
                smoke ? "; a smoke run on a small site: its figures say nothing of the targets" : "");
    std::fflush(stdout);
    MakeFolder(root);
    const double madeIn = Now();
    if (!EnsureSite(b.places.site, scale.shape, b.site))
        return std::printf("the site could not be written in %s\n", b.places.site.c_str()), 1;
    const double siteBytes = static_cast<double>(b.site.tree.bytes);
    std::printf("1 site: %zu files, %.1f MB (%.1f MiB), %zu folders %d levels deep, files of %llu bytes to %.1f MB; %s\n",
                b.site.tree.files.size(), siteBytes / kMB, siteBytes / 1048576.0, b.site.tree.folders.size(), b.site.depth,
                static_cast<unsigned long long>(b.site.smallest), static_cast<double>(b.site.largest) / kMB,
                b.site.generated ? ("generated now, " + std::to_string(static_cast<int>(Now() - madeIn)) + " s").c_str()
                                 : "reused (stamp fits)");
    std::fflush(stdout);
    RemoveTree(b.places.copy);
    RemoveTree(b.places.keywordSite);
    MakeFolder(b.places.keywordSite);
    // Both readers find the site in the cache.
    ReadThrough(b.site.tree);

    FirstStart(b);
    if (b.copies.Failed())
        return std::printf("the plain copy failed\n"), 1;
    Restart(b);
    AcceptAll(b);
    ReconcilePass(b);
    const guard::GuardCounts beforeWrites = b.guard->Status().counts;
    const uint64_t logFrom = LogSize(b.places.forGuard().log);
    Writes(b);
    IndexMemory(b);
    IdleCpu(b);
    const bool publishWorked = PublishOne(b);
    const guard::GuardCounts& counts = b.guard->Status().counts;
    PrintCounts("at the end", counts);

    // Attempts that failed and were made good later leave the site as it was: said beside the verdict.
    const uint64_t failed = counts.failed - beforeWrites.failed;
    const FailedAttempts attempts = ReadFailedAttempts(b.places.forGuard().log, logFrom);
    if (b.writesStayed)
        std::printf("NOT EVERY WRITE WAS UNDONE: %zu files of the site are not as they were", b.writesStayed);
    else if (b.lateWrites)
        std::printf("NOT EVERY WRITE WAS UNDONE IN TIME: %d stood past the wait (the site was whole again after the storm)",
                    b.lateWrites);
    else
        std::printf("every write was undone");
    std::printf("; undo attempts that failed from the first write on: %llu", static_cast<unsigned long long>(failed));
    std::string reasons;
    for (const auto& [reason, count] : attempts.byReason)
        reasons += (reasons.empty() ? "" : ", ") + reason + ": " + std::to_string(count);
    if (attempts.Logged() < failed)
        reasons += (reasons.empty() ? "" : ", ") + std::to_string(failed - attempts.Logged()) +
                   " not in the log yet (repeats of a logged line are counted there a minute later)";
    std::printf("%s\n", reasons.empty() ? "" : (" (" + reasons + ")").c_str());
    if (!b.allProtected)
        std::printf("NOT EVERY FILE OF THE SITE WAS PROTECTED (see figure 2)\n");
    if (!publishWorked)
        std::printf("A PUBLISHED PAGE WAS NOT PLACED OR NOT TAKEN INTO THE BASELINE (see figure 9)\n");
    return b.allProtected && !b.writesStayed && !b.lateWrites && publishWorked ? 0 : 1;
}
