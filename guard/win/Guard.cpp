/*
 * Runs the guard over the monitored folders. The constructor picks the roots and builds the World,
 * through which the passes reach the disk, the store, the quarantine and the log. Start must come
 * before Run: it prepares the store, sets the watches, lets the passes make their first walk and
 * leaves the stored copies to be checked on other threads. Run then repeats one turn on a single
 * thread, from notifications through finished checks and request files to the timed comparison and
 * the status, until the stop event is set. Decisions about files lie with the passes; the code
 * here brings them paths and carries out what they ask.
 */
#include "Guard.h"

#include "Format.h"
#include "GuardFiles.h"
#include "GuardTexts.h"
#include "HashAll.h"
#include "IndexFile.h"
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
// The longest one turn of the loop sleeps, and so about how late an idle loop notices a stop event
// that is set without a Wake.
constexpr DWORD kIdleWaitMs = 250;
constexpr uint64_t kStatusEveryMs = 1000;
// The site's files read after an unclean stop, as many at once as the first start keeps; the stored
// copies after it on fewer, beside the site's own work.
constexpr unsigned kStartHashThreads = 4;
constexpr unsigned kCopyCheckThreads = 2;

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

// Adds one folder's entries; its subfolders (never links) go to subfolders too.
void ListFolder(const std::string& folder, Listing& listing, std::vector<std::string>& subfolders,
                const std::function<void()>* progress)
{
    policy::Win32FileSystem fileSystem;
    std::vector<policy::DirectoryEntry> entries;
    // A folder that cannot be listed is recorded, so that its missing entries are not mistaken for
    // deleted ones.
    if (!fileSystem.List(folder, entries))
        listing.unlisted.push_back(folder);
    for (const policy::DirectoryEntry& entry : entries) {
        const std::string path = Joined(folder, entry.name);
        PathState state;
        // The link test comes first: a link to a directory counts as a link, lands among the files
        // below and is never descended into.
        state.kind = entry.isLink ? PathState::Link : entry.isDirectory ? PathState::Directory : PathState::File;
        state.size = entry.size;
        state.lastWrite = entry.lastWrite;
        // States are keyed by the folded path while the lists keep the spelling found on disk, so
        // a lookup has to fold its path first.
        listing.states.emplace(Folded(path), state);
        if (state.kind == PathState::Directory) {
            listing.folders.push_back(path);
            subfolders.push_back(path);
        } else {
            listing.files.push_back(path);
            // Tested right after a file is added, so each multiple of 256 reports once, not again
            // for every folder that follows it.
            if (progress && listing.files.size() % 256 == 0)
                (*progress)();
        }
    }
}

} // namespace

// The passes' side of the guard: most calls are handed on to the guard's members at the time of
// the call. The watcher does not exist until Start has made it, which is why the calls that use it
// test for null.
class Guard::World : public GuardWorld {
public:
    explicit World(Guard& guard) : m_guard(guard), m_judges(guard.m_engine) {}

    PathState Look(const std::string& path) override { return LookAt(path); }
    std::optional<Digest> Hash(const std::string& path) override
    {
        Digest digest{};
        return HashFile(path, digest) ? std::optional<Digest>(digest) : std::nullopt;
    }
    policy::FileContent ReadContent(const std::string& path) override
    {
        return policy::ScanFile(m_files, path, policy::LanguageOfPath(path), m_judges);
    }

    Listing ListRoots(const std::function<void()>* progress) override
    {
        Listing listing;
        m_guard.WalkRoots(listing, progress, false);
        return listing;
    }
    // Sets a watch on every folder it visits when subtree watches do not work here, so the watcher
    // must stand before this is called.
    Listing StartWalk(const std::function<void()>* progress) override
    {
        Listing listing;
        m_guard.WalkRoots(listing, progress, !m_guard.m_subtreeWatches);
        return listing;
    }
    // Lists what lies below the folder, not the folder itself, on the calling thread. Unlike the
    // walk over the roots, the result is not sorted.
    Listing ListTree(const std::string& folder) override
    {
        Listing listing;
        std::vector<std::string> queue{folder};
        while (!queue.empty()) {
            const std::string next = std::move(queue.back());
            queue.pop_back();
            ListFolder(next, listing, queue, nullptr);
        }
        return listing;
    }
    bool IsEmptyFolder(const std::string& folder) override
    {
        std::vector<policy::DirectoryEntry> entries;
        // A folder that cannot be listed does not count as empty.
        return m_files.List(folder, entries) && entries.empty();
    }
    bool RemoveFolder(const std::string& folder) override
    {
        // RemoveDirectory takes only an empty folder, and only the folder itself; its own watch
        // would keep it.
        FolderWatcher* watcher = m_guard.m_watcher.get();
        const bool watched = watcher && watcher->Unwatch(folder);
        if (RemoveDirectoryW(policy::WidePath(folder).c_str()))
            return true;
        // The folder still stands, so its own watch is set again. With subtree watches there was
        // none to let go, and watched is false.
        if (watched)
            watcher->Watch(folder, false);
        return false;
    }
    void Watch(const std::string& folder) override
    {
        // Where subtree watches work, the root's watch already covers a new folder and nothing is
        // added.
        if (!m_guard.m_subtreeWatches && m_guard.m_watcher)
            m_guard.m_watcher->Watch(folder, false);
    }

    bool StoreUsable() override { return m_guard.m_storeUsable; }
    void Keep(std::vector<KeepJob>& jobs, const std::function<void()>& progress) override { m_guard.m_store.KeepAll(jobs, progress); }
    bool HasObject(const Digest& digest) override { return m_guard.m_store.Has(digest); }
    bool ObjectIntact(const Digest& digest) override { return m_guard.m_store.Intact(digest); }
    void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes) override
    {
        guard::HashAll(paths, hashes, kStartHashThreads);
    }
    FileOutcome Restore(const BaselineFile& file) override
    {
        // The root is found first, because the store needs it to make sure that the folder it
        // writes to lies inside; a path under no root is refused before anything is touched.
        const MonitoredRoot* root = m_guard.RootOf(file.path);
        return root ? m_guard.m_store.Restore(file, *root) : FileOutcome{FileFailure::OutsideRoot, 0};
    }
    bool IsOwnTemporary(const std::string& path) override { return m_guard.m_store.IsOwnTemporary(path); }

    FileOutcome Quarantine(const std::string& path, QuarantineRecord& record) override
    {
        const MonitoredRoot* root = m_guard.RootOf(path);
        return root ? m_guard.m_quarantine.Take(path, *root, record) : FileOutcome{FileFailure::OutsideRoot, 0};
    }
    bool AddToManifest(const QuarantineRecord& record) override { return m_guard.m_quarantine.AddToManifest(record); }
    std::string ManifestPath() override { return m_guard.m_quarantine.ManifestPath(); }

    StoredState ReadState() override
    {
        StoredState state = m_guard.m_store.ReadState();
        // The previous release wrote its index with code page 936 paths; this one holds UTF-8.
        for (std::optional<std::string>* index : {&state.index, &state.previousIndex}) {
            // Searching backwards from position 0 tests only the start of the text, so an index
            // that merely contains the header further on is not converted. Each generation is
            // tested by itself, since the two may differ in encoding.
            if (*index && index->value().rfind(kLegacyIndexHeader, 0) == 0)
                *index = policy::Utf8FromCodePage936(**index);
        }
        return state;
    }
    bool SaveIndex(const std::string& text) override { return m_guard.m_store.SaveIndex(text); }
    void ForgetStop() override { m_guard.m_store.ForgetStop(); }
    void ForgetDeploy() override { m_guard.m_store.ForgetDeploy(); }
    void ForgetAccept() override { m_guard.m_store.ForgetAccept(); }
    void RecordCleanStop(const std::string& text) override { m_guard.m_store.RecordCleanStop(text); }

    std::string Now() override { return guard::Now(); }
    uint64_t Tick() override { return GetTickCount64(); }
    void Log(const std::string& line, GuardEvent kind) override { m_guard.Log(line, kind); }
    std::string Shown(const std::string& path) override { return policy::Shown(path); }
    std::string ShownEntry(const policy::RuleEntry& entry) override { return policy::ShownEntry(entry); }
    std::string EntryText(const policy::RuleEntry& entry) override
    {
        // Keywords are code page 936 bytes; the manifest's texts are all UTF-8.
        return entry.list == policy::ListId::ScanKeywords ? policy::Utf8FromCodePage936(entry.text) : std::string(entry.text);
    }

private:
    Guard& m_guard;
    policy::Win32FileSystem m_files;
    policy::ContentJudges m_judges;
};

// Settles the roots for the life of the guard: a listed folder that does not stand yet is left
// out, and is not taken up when it appears later.
Guard::Guard(policy::RuleSet rules, GuardSettings settings, GuardPlaces places, GuardEventSink events)
    : m_engine(std::move(rules), settings.detector), m_settings(settings), m_places(std::move(places)), m_events(std::move(events)),
      m_store(m_places.baseline), m_quarantine(m_places.quarantine)
{
    const policy::RuleSet& lists = m_engine.Rules();
    // Every monitored folder of the three modes, the outermost ones only, that stands as a folder.
    std::vector<std::string> roots;
    for (policy::ListId id : {policy::ListId::StrictMonitoredDirs, policy::ListId::RegularMonitoredDirs,
                              policy::ListId::ScanMonitoredDirs}) {
        for (const std::string& entry : lists[id]) {
            std::string path = std::string(policy::TrimSpace(entry));
            while (path.size() > 3 && path.back() == '\\')
                path.pop_back();
            // Only drive paths are taken. A network path such as \\server\share fails at its
            // second character, which is not a colon.
            if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' && LookAt(path).kind == PathState::Directory)
                roots.push_back(path);
        }
    }
    std::vector<std::string> kept;
    for (const std::string& root : roots) {
        bool nested = false;
        for (const std::string& other : roots) {
            // Without this test, a folder listed in two modes could count as nested in its own
            // twin and both would be dropped. With D:\site listed twice and D:\site\img once, the
            // first is kept, the second is already known and the third is nested.
            const bool same = Folded(other) == Folded(root);
            nested = nested || (!same && policy::DirectoryCovers(policy::NormaliseDirectory(other), root));
        }
        bool known = false;
        for (const auto& root_ : m_roots)
            known = known || Folded(root_->Path()) == Folded(root);
        if (!nested && !known) {
            m_roots.push_back(std::make_unique<MonitoredRoot>(root));
            kept.push_back(root);
        }
    }
    m_world = std::make_unique<World>(*this);
    m_passes = std::make_unique<GuardPasses>(m_engine, m_settings, kept, *m_world);
}

Guard::~Guard() = default;

// The roots never nest, so at most one can cover a path and the first match is the answer. Null
// means that the path lies outside the monitored folders.
const MonitoredRoot* Guard::RootOf(const std::string& path) const
{
    for (const auto& root : m_roots) {
        if (policy::DirectoryCovers(policy::NormaliseDirectory(root->Path()), path))
            return root.get();
    }
    return nullptr;
}

void Guard::Log(const std::string& line, GuardEvent kind)
{
    wd::AppendLogLine(m_places.log.c_str(), line.c_str(), kLogLimit);
    if (m_events)
        m_events(kind, line);
}

void Guard::WalkRoots(Listing& listing, const std::function<void()>* progress, bool watchEach)
{
    // Two threads list folders from one queue: a folder's listing is mostly waiting on the file
    // system, and one thread's waits overlap the other's.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> queue;
    // Folders taken from the queue whose subfolders are not in it yet. An empty queue ends the
    // walk only when this is zero: with one root, the second thread finds the queue empty at once
    // and must wait for the first to bring subfolders.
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
            // Raised under the same lock as the pop, so the other thread never sees an empty queue
            // and a zero count while a folder is still in hand.
            ++inProgress;
            // Watched before it is listed: whatever changes in it after its listing is told.
            if (watchEach)
                m_watcher->Watch(folder, false);
            // The watch above was set under the lock because the watcher's list has none of its
            // own; the slow listing runs outside it, or the two threads would take turns.
            held.unlock();
            found.clear();
            ListFolder(folder, into, found, tell);
            held.lock();
            --inProgress;
            for (std::string& sub : found)
                queue.push_back(std::move(sub));
            // Wakes the other thread for new folders and also for the end, when nothing was added
            // and the count fell to zero.
            changed.notify_all();
        }
    };
    // The helper fills a listing of its own, so entries are added without a lock, and it gets no
    // progress callback: that runs only on the caller's thread. The two are joined once the helper
    // has ended.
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

void Guard::Start(const std::function<void()>& progress)
{
    // A store that cannot be made does not stop the guard: the error is logged, and the passes
    // learn of it through StoreUsable.
    m_storeUsable = m_store.Prepare();
    if (!m_storeUsable)
        Log(Format(kTextNoStore, policy::Shown(m_places.baseline).c_str()), GuardEvent::Error);
    for (const std::string& line : m_quarantine.Prepare())
        Log(line, GuardEvent::Error);
    CString lists;
    // What the status file holds now becomes the head of every status written later. It must be
    // read before the first WriteStatus, or it would include the guard's own part and repeat it.
    if (ReadWholeFile(m_places.status.c_str(), lists))
        m_listsStatus = lists.Bytes();

    // The watches stand before the start looks at anything: where a watch sees its subfolders, on
    // each root; where it sees only its own folder, the start's walk sets one on every folder.
    m_subtreeWatches = SubtreeNotificationsWork(m_places.baseline + "\\watch-probe");
    m_watcher = std::make_unique<FolderWatcher>();
    if (m_subtreeWatches) {
        for (const auto& root : m_roots)
            m_watcher->Watch(root->Path(), true);
    }
    const Listing listing = m_passes->Start(progress);
    // A request the administrator leaves in the Baseline folder wakes the loop at once; what the
    // guard itself writes there lies outside every root and is passed over.
    m_watcher->Watch(m_places.baseline, false);
    progress();
    m_passes->FinishStart(listing, m_subtreeWatches, m_roots.size());
    std::vector<Digest> copies = m_passes->TakeCopiesToVerify();
    if (!copies.empty()) {
        const BaselineStore& store = m_store;
        // Intact reads just the object's file and none of the store's shared sets, so the check's
        // threads can call it while the loop uses the store.
        m_copyCheck = std::make_unique<CopyCheck>(std::move(copies), [&store](const Digest& digest) { return store.Intact(digest); },
                                                  kCopyCheckThreads);
    }
    WriteStatus(true);
}

// Hands the finished verdicts to the passes once, on the calling thread, and drops the check, so
// later calls return at once. Without wait it only looks whether all copies have been read.
void Guard::TakeCopyCheck(bool wait)
{
    if (!m_copyCheck)
        return;
    if (wait)
        m_copyCheck->Wait();
    if (!m_copyCheck->Done())
        return;
    m_passes->CopiesVerified(m_copyCheck->Objects(), m_copyCheck->Intact());
    m_copyCheck.reset();
    WriteStatus(true);
}

void Guard::FinishCopyCheck() { TakeCopyCheck(true); }

bool Guard::HandleNotifications(DWORD timeoutMs)
{
    if (!m_watcher)
        return false;
    std::vector<Notice> notices;
    bool lost = false;
    m_watcher->Wait(timeoutMs, notices, lost);
    // Each path once, however often it was named: what matters is what stands there now.
    std::vector<std::pair<std::string, bool>> paths;
    // Maps a folded path to its place in the list above, which keeps the order in which paths were
    // first named.
    std::unordered_map<std::string, size_t> seen;
    for (const Notice& notice : notices) {
        const bool appeared = notice.kind == Notice::Added || notice.kind == Notice::RenamedNew;
        auto found = seen.find(Folded(notice.path));
        if (found != seen.end()) {
            // Appearing once is enough: a file added, then modified twice, is handled once and
            // still counts as appeared.
            paths[found->second].second = paths[found->second].second || appeared;
            continue;
        }
        seen.emplace(Folded(notice.path), paths.size());
        paths.emplace_back(notice.path, appeared);
    }
    for (const auto& [path, appeared] : paths)
        m_passes->HandlePath(path, appeared);
    // The named paths are handled first; the comparison then finds what the lost notifications
    // would have named.
    if (lost)
        Reconcile();
    return !notices.empty() || lost;
}

void Guard::Reconcile() { m_passes->Reconcile(); }

void Guard::WriteStatus(bool now)
{
    const uint64_t tick = GetTickCount64();
    // The time is tested before the passes are asked for changes, so that a change within the
    // second is not taken and then left unwritten. After a write at tick 5000, a change at 5400 is
    // written by the first turn from 6000 on.
    if (!now && tick - m_statusWrittenAt < kStatusEveryMs)
        return;
    if (!m_passes->TakeStatusDirty() && !now)
        return;
    const std::string text = m_listsStatus + FormatGuardStatus(m_passes->Status());
    ReplaceWholeFile(m_places.status.c_str(), text.data(), text.size());
    m_statusWrittenAt = tick;
}

// Cuts the loop's wait short from another thread. The stop event alone does not do so, because the
// loop sleeps on the watcher's port and tests the event between turns.
void Guard::Wake()
{
    if (m_watcher)
        m_watcher->Wake();
}

void Guard::RecordCleanStop() { m_passes->RecordCleanStop(); }

void Guard::TakeAcceptRequest()
{
    const std::string request = m_places.baseline + "\\accept.txt";
    if (GetFileAttributesW(policy::WidePath(request).c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    std::string text;
    if (!ReadSmallFile(request, text, 64ull << 20))
        return;
    const std::optional<AcceptRequest> parsed = ParseAcceptRequest(text);
    if (!parsed)
        Log(kTextAcceptUnreadable, GuardEvent::Error);
    // Without a usable store or baseline it waits for the next start, which takes it as it can.
    else if (!m_passes->AcceptNow(*parsed))
        return;
    // Reached by a request that was taken and by one that could not be parsed; left in place, the
    // latter would be logged again at every turn.
    m_store.ForgetAccept();
    WriteStatus(true);
}

void Guard::TakePublishRequest()
{
    // Only an administrator can write the Baseline folder: what lies there is the administrator's.
    const std::string request = m_places.baseline + "\\" + kPublishRequestName;
    if (GetFileAttributesW(policy::WidePath(request).c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    std::string text;
    PublishAnswer answer;
    // Not readable yet: the tool's rename may still hold it (its handle has delete access, which our
    // read does not share). Looked at again at the next turn of the loop; the tool takes back a
    // request that gets no answer.
    if (!ReadSmallFile(request, text, 64ull << 20))
        return;
    const std::optional<PublishRequest> parsed = ParsePublishRequest(text);
    if (parsed) {
        answer = m_passes->Publish(*parsed);
    } else {
        // A request that cannot be parsed is still answered, so the tool learns of the refusal
        // instead of waiting.
        answer.refused = kTextPublishUnreadable;
        Log(kTextPublishUnreadable, GuardEvent::Error);
    }
    // Deleted before the answer is written: a tool that sees the answer may leave its next request
    // at once, and a later delete could remove that one.
    DeleteFileW(policy::WidePath(request).c_str());
    const std::string reply = FormatPublishAnswer(answer);
    const std::string answerPath = m_places.baseline + "\\" + kPublishAnswerName;
    ReplaceWholeFile(answerPath.c_str(), reply.data(), reply.size());
    WriteStatus(true);
}

void Guard::Run(HANDLE stop)
{
    // The 64-bit factor keeps a long interval from overflowing: 300 seconds become 300000 ms.
    uint64_t nextReconcile = GetTickCount64() + m_settings.reconcileSeconds * 1000ull;
    while (WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) {
        const uint64_t now = GetTickCount64();
        // Sleeps no longer than until the next comparison: 250 ms when it is far off, 100 when it
        // is due in 100. Once it is overdue the wait is zero, as the unsigned difference would
        // wrap to a huge number.
        const DWORD wait = static_cast<DWORD>(std::min<uint64_t>(kIdleWaitMs, nextReconcile > now ? nextReconcile - now : 0));
        HandleNotifications(wait);
        TakeCopyCheck(false);
        // Requests are looked for at every turn, whatever woke the loop, so one that could not be
        // read yet is tried again without a new notification.
        TakePublishRequest();
        TakeAcceptRequest();
        if (GetTickCount64() >= nextReconcile) {
            Reconcile();
            // Counted from the end of the comparison, so that one slower than the interval does
            // not start again straight away.
            nextReconcile = GetTickCount64() + m_settings.reconcileSeconds * 1000ull;
        }
        m_passes->LogRepeats();
        WriteStatus(false);
    }
    // Copies not all read by now are owed at the next start: the stop record says so.
    TakeCopyCheck(false);
    // Destroying the check tells its threads to stop and waits for each to finish the copy in
    // hand, so none is still reading when the clean stop is recorded.
    m_copyCheck.reset();
    WriteStatus(true);
    RecordCleanStop();
}

} // namespace guard
