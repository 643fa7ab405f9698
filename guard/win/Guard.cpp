#include "Guard.h"

#include "Format.h"
#include "GuardFiles.h"
#include "GuardTexts.h"
#include "LogWriter.h"
#include "PathText.h"
#include "RuleSet.h"
#include "ShownText.h"
#include "Win32FileSystem.h"
#include "WholeFile.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace guard {

namespace {

constexpr uint64_t kLogLimit = 4ull << 20;
constexpr DWORD kIdleWaitMs = 250;
constexpr uint64_t kStatusEveryMs = 1000;

using policy::Format;

std::string Now()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return Format("%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::string Folded(const std::string& path) { return policy::FoldCase(path); }

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder + (!folder.empty() && folder.back() == '\\' ? "" : "\\") + name;
}

const char* ModeName(policy::Mode mode)
{
    switch (mode) {
    case policy::Mode::Strict: return "strict";
    case policy::Mode::Regular: return "regular";
    case policy::Mode::Keyword: return "keyword";
    case policy::Mode::None: break;
    }
    return "";
}

const char* ActionText(const GuardDecision& decision)
{
    switch (decision.undo) {
    case Undo::Quarantine: return decision.change == Change::Keyword ? kTextQuarantinedKeyword : kTextQuarantinedNew;
    case Undo::Restore: return kTextRestoredDeleted;
    case Undo::QuarantineAndRestore: return decision.change == Change::Replaced ? kTextRestoredReplaced : kTextRestoredChanged;
    case Undo::ReportOnly: return kTextDetectedOnly;
    case Undo::Nothing:
    case Undo::LookAgain: break;
    }
    return "";
}

std::string FailureText(const FileOutcome& outcome)
{
    switch (outcome.failure) {
    case FileFailure::OutsideRoot: return kTextOutsideRoot;
    case FileFailure::LinkFollowed: return kTextLinkFollowed;
    case FileFailure::DamagedBaseline: return kTextBaselineDamaged;
    case FileFailure::Busy: return kTextBusy;
    case FileFailure::Windows: return Format(kTextWindowsError, static_cast<unsigned long>(outcome.error));
    case FileFailure::None: break;
    }
    return std::string();
}

} // namespace

// What a pass saw of the tree, by folded path: served to the decisions instead of asking again.
struct Guard::Listing {
    std::unordered_map<std::string, PathState> states;
    std::vector<std::string> files;     // files and links, in walk order
    std::vector<std::string> folders;   // folders that are not links
    std::vector<std::string> unlisted;  // folders that could not be listed

    // Adds one folder's entries; its subfolders (never links) go to subfolders too.
    void List(const std::string& folder, std::vector<std::string>& subfolders, const std::function<void()>* progress)
    {
        policy::Win32FileSystem fileSystem;
        std::vector<policy::DirectoryEntry> entries;
        if (!fileSystem.List(folder, entries))
            unlisted.push_back(folder);
        for (const policy::DirectoryEntry& entry : entries) {
            const std::string path = Joined(folder, entry.name);
            PathState state;
            state.kind = entry.isLink ? PathState::Link : entry.isDirectory ? PathState::Directory : PathState::File;
            state.size = entry.size;
            state.lastWrite = entry.lastWrite;
            states.emplace(Folded(path), state);
            if (state.kind == PathState::Directory) {
                folders.push_back(path);
                subfolders.push_back(path);
            } else {
                files.push_back(path);
                if (progress && files.size() % 256 == 0)
                    (*progress)();
            }
        }
    }
};

class Guard::World : public GuardWorld {
public:
    explicit World(const policy::Engine& engine) : m_stream(engine.Keywords()), m_buffer(1 << 20) {}

    const Listing* listing = nullptr;

    PathState Look(const std::string& path) override
    {
        if (listing) {
            auto found = listing->states.find(Folded(path));
            if (found != listing->states.end())
                return found->second;
        }
        return LookAt(path);
    }
    std::optional<Digest> Hash(const std::string& path) override
    {
        Digest digest{};
        return HashFile(path, digest) ? std::optional<Digest>(digest) : std::nullopt;
    }
    std::optional<policy::KeywordMatch> FindKeyword(const std::string& path) override
    {
        std::unique_ptr<policy::FileReader> reader = m_files.Open(path);
        if (!reader)
            return std::nullopt;
        m_stream.Reset();
        for (;;) {
            const long long got = reader->Read(m_buffer.data(), m_buffer.size());
            if (got <= 0 || m_stream.Feed(m_buffer.data(), static_cast<size_t>(got)))
                break;
        }
        return m_stream.Match();
    }

private:
    policy::Win32FileSystem m_files;
    policy::KeywordStream m_stream;
    std::vector<char> m_buffer;
};

Guard::Guard(policy::RuleSet rules, GuardSettings settings, GuardPlaces places, GuardEventSink events)
    : m_engine(std::move(rules)), m_settings(settings), m_places(std::move(places)), m_events(std::move(events)),
      m_store(m_places.baseline), m_quarantine(m_places.quarantine)
{
    m_world = std::make_unique<World>(m_engine);
    m_status.mode = settings.mode;
    const policy::RuleSet& lists = m_engine.Rules();
    for (const std::string& entry : lists[policy::ListId::StrictMonitoredDirs])
        m_lockRoots.push_back(policy::NormaliseDirectory(entry));
    for (const std::string& entry : lists[policy::ListId::StrictAllowedDirs])
        m_lockExceptions.push_back(policy::NormaliseDirectory(entry));

    // Every monitored folder of the three modes, the outermost ones only, that stands as a folder.
    std::vector<std::string> roots;
    for (policy::ListId id : {policy::ListId::StrictMonitoredDirs, policy::ListId::RegularMonitoredDirs,
                              policy::ListId::ScanMonitoredDirs}) {
        for (const std::string& entry : lists[id]) {
            std::string path = std::string(policy::TrimSpace(entry));
            while (path.size() > 3 && path.back() == '\\')
                path.pop_back();
            if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' && LookAt(path).kind == PathState::Directory)
                roots.push_back(path);
        }
    }
    for (const std::string& root : roots) {
        bool nested = false;
        for (const std::string& other : roots) {
            const bool same = Folded(other) == Folded(root);
            nested = nested || (!same && policy::DirectoryCovers(policy::NormaliseDirectory(other), root));
        }
        bool known = false;
        for (const auto& kept : m_roots)
            known = known || Folded(kept->Path()) == Folded(root);
        if (!nested && !known)
            m_roots.push_back(std::make_unique<MonitoredRoot>(root));
    }
}

Guard::~Guard() = default;

const MonitoredRoot* Guard::RootOf(const std::string& path) const
{
    for (const auto& root : m_roots) {
        if (policy::DirectoryCovers(policy::NormaliseDirectory(root->Path()), path))
            return root.get();
    }
    return nullptr;
}

bool Guard::IsLockedFolder(const std::string& path) const
{
    auto covered = [&](const std::vector<std::string>& folders) {
        for (const std::string& folder : folders) {
            if (policy::DirectoryCovers(folder, path))
                return true;
        }
        return false;
    };
    return covered(m_lockRoots) && !covered(m_lockExceptions);
}

void Guard::Log(const std::string& line, GuardEvent kind)
{
    wd::AppendLogLine(m_places.log.c_str(), line.c_str(), kLogLimit);
    if (m_events)
        m_events(kind, line);
}

void Guard::Walk(const std::string& folder, Listing& listing, const std::function<void()>* progress)
{
    std::vector<std::string> subfolders;
    listing.List(folder, subfolders, progress);
    for (const std::string& subfolder : subfolders)
        Walk(subfolder, listing, progress);
}

void Guard::WalkRoots(Listing& listing, const std::function<void()>* progress)
{
    // Two threads list folders from one queue: a folder's listing is mostly waiting on the file
    // system, and one thread's waits overlap the other's.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> queue;
    size_t inProgress = 0;
    for (const auto& root : m_roots)
        queue.push_back(root->Path());
    auto work = [&](Listing& into, const std::function<void()>* tell) {
        std::vector<std::string> found;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return !queue.empty() || inProgress == 0; });
            if (queue.empty())
                return;
            const std::string folder = std::move(queue.back());
            queue.pop_back();
            ++inProgress;
            held.unlock();
            found.clear();
            into.List(folder, found, tell);
            held.lock();
            --inProgress;
            for (std::string& sub : found)
                queue.push_back(std::move(sub));
            changed.notify_all();
        }
    };
    Listing other;
    std::thread helper(work, std::ref(other), nullptr);
    work(listing, progress);
    helper.join();
    listing.states.merge(other.states);
    listing.files.insert(listing.files.end(), other.files.begin(), other.files.end());
    listing.folders.insert(listing.folders.end(), other.folders.begin(), other.folders.end());
    listing.unlisted.insert(listing.unlisted.end(), other.unlisted.begin(), other.unlisted.end());
    // Whichever thread listed them, files are handled in one order.
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.folders.begin(), listing.folders.end());
}

void Guard::TakeBaseline(Listing& listing, const std::function<void()>& progress)
{
    const BaselineIndex previous = m_store.LoadIndex();
    WalkRoots(listing, &progress);
    m_world->listing = &listing;

    uint64_t stored = 0, copied = 0;
    std::vector<BaselineFile> toKeep;
    for (const std::string& path : listing.files) {
        const PathState state = listing.states[Folded(path)];
        if (state.kind == PathState::Link) {
            // A link that stands at the start is left as it is, and never followed.
            BaselineFile link;
            link.path = path;
            link.link = true;
            link.stored = false;
            m_baseline.Add(link);
            continue;
        }
        // Scripts that hold a keyword go first: they are never taken into the baseline.
        const policy::ReadScope scope = m_engine.ScopeOfRead(path);
        if (scope.scanned) {
            const policy::Verdict read = m_engine.DecideRead(scope, m_world->FindKeyword(path));
            if (read.refused) {
                GuardDecision decision;
                decision.undo = Undo::Quarantine;
                decision.change = Change::Keyword;
                decision.verdict = read;
                Act(path, decision);
                continue;
            }
        }
        if (!m_engine.DecideChange(path).refused) {
            m_clean[Folded(path)] = {state.size, state.lastWrite};
            continue;
        }
        BaselineFile file;
        file.path = path;
        file.size = state.size;
        file.lastWrite = state.lastWrite;
        const size_t before = previous.Find(path);
        const bool unchanged = before != BaselineIndex::npos && previous.IsStored(before) && !previous.IsDirectory(before) &&
                               previous.At(before).size == state.size && previous.At(before).lastWrite == state.lastWrite &&
                               m_store.Has(previous.HashOf(before));
        const bool fits = m_storeUsable && state.size <= m_settings.maxFileBytes &&
                          stored + state.size <= m_settings.maxTotalBytes;
        if (unchanged && fits) {
            file.hash = previous.HashOf(before);
        } else if (fits) {
            // Kept below, many at once; counted at the size seen now.
            stored += state.size;
            toKeep.push_back(file);
            continue;
        } else {
            file.stored = false;
            if (!HashFile(path, file.hash))
                continue;
            m_status.detectionOnly.push_back(policy::Shown(path));
        }
        stored += file.stored ? file.size : 0;
        m_baseline.Add(file);
        if (m_baseline.Count() % 64 == 0)
            progress();
    }
    std::vector<BaselineStore::KeepJob> jobs(toKeep.size());
    for (size_t i = 0; i < toKeep.size(); ++i)
        jobs[i].path = toKeep[i].path;
    m_store.KeepAll(jobs, progress);
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Unreadable now: the reconcile pass sees it as a new file.
        if (!jobs[i].kept) {
            stored -= toKeep[i].size;
            continue;
        }
        BaselineFile& file = toKeep[i];
        stored += jobs[i].size - file.size;
        file.hash = jobs[i].digest;
        file.size = jobs[i].size;
        copied += jobs[i].copied ? 1 : 0;
        m_baseline.Add(file);
    }
    for (const std::string& folder : listing.folders) {
        if (IsLockedFolder(folder)) {
            BaselineFile entry;
            entry.path = folder;
            entry.directory = true;
            entry.stored = false;
            m_baseline.Add(entry);
        }
    }
    m_world->listing = nullptr;
    m_baseline.Finish();
    if (m_storeUsable)
        m_store.SaveIndex(m_baseline);
    m_status.protectedFiles = m_baseline.Files();
    m_status.baselineBytes = stored;
    m_copiedAtStart = copied;
}

void Guard::Start(const std::function<void()>& progress)
{
    m_storeUsable = m_store.Prepare();
    if (!m_storeUsable)
        Log(Format(kTextNoStore, policy::Shown(m_places.baseline).c_str()), GuardEvent::Error);
    m_quarantine.Prepare();
    CString lists;
    if (ReadWholeFile(m_places.status.c_str(), lists))
        m_listsStatus = lists.Bytes();

    Listing listing;
    TakeBaseline(listing, progress);

    m_subtreeWatches = SubtreeNotificationsWork(m_places.baseline + "\\watch-probe");
    m_watcher = std::make_unique<FolderWatcher>();
    for (const auto& root : m_roots)
        m_watcher->Watch(root->Path(), m_subtreeWatches);
    // Where a watch sees only its own folder, every folder gets one.
    if (!m_subtreeWatches) {
        for (const std::string& folder : listing.folders)
            m_watcher->Watch(folder, false);
    }
    progress();
    Log(Format(kTextStarted, m_settings.mode == GuardMode::Audit ? kTextAudit : kTextEnforce,
             static_cast<unsigned long long>(m_status.protectedFiles), static_cast<double>(m_status.baselineBytes) / 1048576.0,
             static_cast<unsigned long long>(m_copiedAtStart), static_cast<unsigned long long>(m_roots.size()),
             m_subtreeWatches ? kTextWatchSubtree : kTextWatchEachFolder),
        GuardEvent::Action);
    // What changed while the baseline was being taken.
    Reconcile(&listing);
    WriteStatus(true);
}

void Guard::Act(const std::string& path, const GuardDecision& decision)
{
    if (decision.undo == Undo::Nothing || decision.undo == Undo::LookAgain)
        return;
    const MonitoredRoot* root = RootOf(path);
    const bool audit = m_settings.mode == GuardMode::Audit;
    const char* mode = audit ? kTextAudit : kTextEnforce;
    std::string line = decision.verdict.rule
        ? Format(kTextActionLine, mode, audit ? kTextWould : "", ActionText(decision), policy::Shown(path).c_str(),
               policy::ListDisplayName(decision.verdict.rule->list), policy::ShownEntry(*decision.verdict.rule).c_str())
        : Format(kTextActionLineNoRule, mode, audit ? kTextWould : "", ActionText(decision), policy::Shown(path).c_str());

    FileOutcome outcome;
    std::string unlisted;
    if (!audit && root && decision.undo != Undo::ReportOnly) {
        QuarantineRecord record;
        record.time = Now();
        record.mode = ModeName(decision.verdict.mode);
        if (decision.verdict.rule) {
            record.list = policy::ListDisplayName(decision.verdict.rule->list);
            // Keywords are code page 936 bytes; the manifest's texts are all UTF-8.
            const std::string_view rule = decision.verdict.rule->text;
            record.rule = decision.verdict.rule->list == policy::ListId::ScanKeywords ? policy::Utf8FromCodePage936(rule)
                                                                                     : std::string(rule);
        }
        if (decision.undo == Undo::Quarantine || decision.undo == Undo::QuarantineAndRestore) {
            outcome = m_quarantine.Take(path, *root, record);
            if (outcome && !m_quarantine.AddToManifest(record))
                unlisted = Format(kTextNotInManifest, static_cast<unsigned long long>(record.id), policy::Shown(m_quarantine.ManifestPath()).c_str());
        }
        if (outcome && (decision.undo == Undo::Restore || decision.undo == Undo::QuarantineAndRestore))
            outcome = m_store.Restore(m_baseline.At(decision.baseline), *root);
    }
    GuardCounts& counts = m_status.counts;
    if (!outcome) {
        ++counts.failed;
        line = Format(kTextActionFailed, policy::Shown(path).c_str(), FailureText(outcome).c_str()) + " - " + line;
    } else if (decision.undo == Undo::ReportOnly) {
        ++counts.detectedOnly;
    } else if (!audit) {
        counts.quarantined += decision.undo == Undo::Quarantine || decision.undo == Undo::QuarantineAndRestore;
        counts.restored += decision.undo == Undo::Restore || decision.undo == Undo::QuarantineAndRestore;
    }
    if (decision.undo == Undo::Quarantine)
        m_clean.erase(Folded(path));
    line += unlisted;
    m_status.Remember(Now(), line);
    m_statusDirty = true;
    // An attacker who rewrites a file in a loop: every write undone, one line a minute.
    if (m_repeats.Admit(std::to_string(static_cast<int>(decision.undo)) + "|" + line, GetTickCount64()))
        Log(line, !outcome ? GuardEvent::Error : audit ? GuardEvent::WouldAct : GuardEvent::Action);
}

void Guard::HandlePath(const std::string& path, bool appeared)
{
    if (m_store.IsOwnTemporary(path) || !RootOf(path))
        return;
    const PathState state = LookAt(path);
    if (state.kind == PathState::Directory) {
        if (appeared)
            HandleNewFolder(path);
        return;
    }
    Act(path, DecidePath(m_engine, m_baseline, path, *m_world));
    if (state.kind == PathState::Absent) {
        // A folder that went: every baselined file under it comes back.
        const auto [first, last] = m_baseline.Below(path);
        std::vector<std::string> folders;
        for (size_t i = first; i < last; ++i) {
            const std::string below(m_baseline.PathOf(i));
            if (m_baseline.IsDirectory(i))
                folders.push_back(below);
            else
                Act(below, DecidePath(m_engine, m_baseline, below, *m_world));
        }
        if (first < last && !m_subtreeWatches && m_watcher) {
            m_watcher->Watch(path, false);
            for (const std::string& folder : folders)
                if (LookAt(folder).kind == PathState::Directory)
                    m_watcher->Watch(folder, false);
        }
    }
}

void Guard::HandleNewFolder(const std::string& folder)
{
    // Its files came with it (a rename brings no notice for them): each one is looked at.
    Listing listing;
    Walk(folder, listing, nullptr);
    if (!m_subtreeWatches && m_watcher) {
        m_watcher->Watch(folder, false);
        for (const std::string& sub : listing.folders)
            m_watcher->Watch(sub, false);
    }
    for (const std::string& path : listing.files)
        Act(path, DecidePath(m_engine, m_baseline, path, *m_world));
    std::vector<std::string> folders = listing.folders;
    folders.push_back(folder);
    RemoveNewEmptyFolders(folders);
}

void Guard::RemoveNewEmptyFolders(std::vector<std::string> folders)
{
    // Deepest first, so that a tree of empty folders goes whole.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    policy::Win32FileSystem files;
    for (const std::string& folder : folders) {
        std::vector<policy::DirectoryEntry> entries;
        if (!IsLockedFolder(folder) || m_baseline.Find(folder) != BaselineIndex::npos || !files.List(folder, entries) ||
            !entries.empty())
            continue;
        const bool audit = m_settings.mode == GuardMode::Audit;
        const std::string line = Format(kTextActionLineNoRule, audit ? kTextAudit : kTextEnforce, audit ? kTextWould : "",
                                      kTextRemovedFolder, policy::Shown(folder).c_str());
        if (audit) {
            Log(line, GuardEvent::WouldAct);
            continue;
        }
        // RemoveDirectory takes only an empty folder, and only the folder itself; its own watch
        // would keep it.
        const bool watched = m_watcher && m_watcher->Unwatch(folder);
        if (!RemoveDirectoryW(policy::WidePath(folder).c_str())) {
            if (watched)
                m_watcher->Watch(folder, false);
            continue;
        }
        ++m_status.counts.removedFolders;
        m_status.Remember(Now(), line);
        m_statusDirty = true;
        Log(line, GuardEvent::Action);
    }
}

bool Guard::HandleNotifications(DWORD timeoutMs)
{
    if (!m_watcher)
        return false;
    std::vector<Notice> notices;
    bool lost = false;
    m_watcher->Wait(timeoutMs, notices, lost);
    // Each path once, however often it was named: what matters is what stands there now.
    std::vector<std::pair<std::string, bool>> paths;
    std::unordered_map<std::string, size_t> seen;
    for (const Notice& notice : notices) {
        const bool appeared = notice.kind == Notice::Added || notice.kind == Notice::RenamedNew;
        auto found = seen.find(Folded(notice.path));
        if (found != seen.end()) {
            paths[found->second].second = paths[found->second].second || appeared;
            continue;
        }
        seen.emplace(Folded(notice.path), paths.size());
        paths.emplace_back(notice.path, appeared);
    }
    for (const auto& [path, appeared] : paths)
        HandlePath(path, appeared);
    if (lost)
        Reconcile();
    return !notices.empty() || lost;
}

void Guard::Reconcile() { Reconcile(nullptr); }

void Guard::Reconcile(const Listing* watchedAtStart)
{
    Listing listing;
    WalkRoots(listing, nullptr);
    if (watchedAtStart && !m_subtreeWatches && m_watcher) {
        for (const std::string& folder : listing.folders)
            if (!watchedAtStart->states.count(Folded(folder)))
                m_watcher->Watch(folder, false);
    }
    m_world->listing = &listing;
    for (size_t i = 0; i < m_baseline.Count(); ++i) {
        if (m_baseline.IsDirectory(i))
            continue;
        const std::string path(m_baseline.PathOf(i));
        // A folder that could not be listed says nothing about the files in it.
        if (listing.states.find(Folded(path)) == listing.states.end()) {
            bool unlisted = false;
            for (const std::string& folder : listing.unlisted)
                unlisted = unlisted || policy::DirectoryCovers(policy::NormaliseDirectory(folder), path);
            if (unlisted)
                continue;
        }
        Act(path, DecidePath(m_engine, m_baseline, path, *m_world, true));
    }
    for (const std::string& path : listing.files) {
        if (m_baseline.Find(path) != BaselineIndex::npos || m_store.IsOwnTemporary(path))
            continue;
        const PathState& state = listing.states[Folded(path)];
        auto clean = m_clean.find(Folded(path));
        if (clean != m_clean.end() && clean->second == std::make_pair(state.size, state.lastWrite))
            continue;
        const GuardDecision decision = DecidePath(m_engine, m_baseline, path, *m_world, true);
        if (decision.undo == Undo::Nothing)
            m_clean[Folded(path)] = {state.size, state.lastWrite};
        Act(path, decision);
    }
    m_world->listing = nullptr;
    RemoveNewEmptyFolders(listing.folders);
}

void Guard::WriteStatus(bool now)
{
    const uint64_t tick = GetTickCount64();
    if (!now && (!m_statusDirty || tick - m_statusWrittenAt < kStatusEveryMs))
        return;
    const std::string text = m_listsStatus + FormatGuardStatus(m_status);
    ReplaceWholeFile(m_places.status.c_str(), text.data(), text.size());
    m_statusWrittenAt = tick;
    m_statusDirty = false;
}

void Guard::Wake()
{
    if (m_watcher)
        m_watcher->Wake();
}

void Guard::Run(HANDLE stop)
{
    uint64_t nextReconcile = GetTickCount64() + m_settings.reconcileSeconds * 1000ull;
    while (WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) {
        const uint64_t now = GetTickCount64();
        const DWORD wait = static_cast<DWORD>(std::min<uint64_t>(kIdleWaitMs, nextReconcile > now ? nextReconcile - now : 0));
        HandleNotifications(wait);
        if (GetTickCount64() >= nextReconcile) {
            Reconcile();
            nextReconcile = GetTickCount64() + m_settings.reconcileSeconds * 1000ull;
        }
        for (const RepeatFilter::Repeats& repeats : m_repeats.Due(GetTickCount64()))
            Log(Format(kTextRepeated, static_cast<unsigned long long>(repeats.count),
                     repeats.key.substr(repeats.key.find('|') + 1).c_str()),
                GuardEvent::Action);
        WriteStatus(false);
    }
    WriteStatus(true);
}

} // namespace guard
