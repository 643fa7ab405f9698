#include "GuardPasses.h"

#include "Format.h"
#include "GuardTexts.h"
#include "AcceptRequest.h"
#include "IndexFile.h"
#include "PathText.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace guard {

namespace {

using policy::Format;

std::string Folded(const std::string& path) { return policy::FoldCase(path); }

// In the clean-stop record: the stored copies a start owed a check were not all verified.
constexpr char kCopiesOwed[] = "copies unverified";

const char* ActionText(const GuardDecision& decision)
{
    switch (decision.undo) {
    case Undo::Quarantine:
        if (decision.change != Change::Keyword)
            return kTextQuarantinedNew;
        return decision.verdict.mode == policy::Mode::Detector ? kTextQuarantinedShell : kTextQuarantinedKeyword;
    case Undo::Restore: return kTextRestoredDeleted;
    case Undo::QuarantineAndRestore: return decision.change == Change::Replaced ? kTextRestoredReplaced : kTextRestoredChanged;
    case Undo::ReportOnly: return decision.change == Change::Keyword ? kTextShellAudited : kTextDetectedOnly;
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

// The world as a walk saw it: the decisions look at the walk's states before asking again.
class ListedWorld : public GuardWorld {
public:
    // hashes: the site's files hashed once the watches stood, by folded path.
    ListedWorld(GuardWorld& world, const Listing& listing, const std::unordered_map<std::string, Digest>* hashes = nullptr)
        : m_world(world), m_listing(listing), m_hashes(hashes)
    {
    }
    PathState Look(const std::string& path) override
    {
        auto found = m_listing.states.find(Folded(path));
        return found != m_listing.states.end() ? found->second : m_world.Look(path);
    }
    std::optional<Digest> Hash(const std::string& path) override
    {
        if (m_hashes) {
            auto found = m_hashes->find(Folded(path));
            if (found != m_hashes->end())
                return found->second;
        }
        return m_world.Hash(path);
    }
    policy::FileContent ReadContent(const std::string& path) override { return m_world.ReadContent(path); }

private:
    GuardWorld& m_world;
    const Listing& m_listing;
    const std::unordered_map<std::string, Digest>* m_hashes;
};

bool IsStoredFile(const BaselineIndex& index, size_t at)
{
    return at != BaselineIndex::npos && !index.IsDirectory(at) && !index.IsLink(at);
}

} // namespace

GuardPasses::GuardPasses(const policy::Engine& engine, const GuardSettings& settings, std::vector<std::string> roots,
                         GuardWorld& world)
    : m_engine(engine), m_settings(settings), m_world(world)
{
    for (const std::string& root : roots)
        m_roots.push_back(policy::NormaliseDirectory(root));
    const policy::RuleSet& lists = engine.Rules();
    for (const std::string& entry : lists[policy::ListId::StrictMonitoredDirs])
        m_lockRoots.push_back(policy::NormaliseDirectory(entry));
    for (const std::string& entry : lists[policy::ListId::StrictAllowedDirs])
        m_lockExceptions.push_back(policy::NormaliseDirectory(entry));
    m_status.mode = settings.mode;
}

bool GuardPasses::Covered(const std::string& path) const
{
    for (const std::string& root : m_roots)
        if (policy::DirectoryCovers(root, path))
            return true;
    return false;
}

bool GuardPasses::IsLockedFolder(const std::string& path) const
{
    auto covered = [&](const std::vector<std::string>& folders) {
        for (const std::string& folder : folders)
            if (policy::DirectoryCovers(folder, path))
                return true;
        return false;
    };
    return covered(m_lockRoots) && !covered(m_lockExceptions);
}

void GuardPasses::Log(const std::string& line, GuardEvent kind) { m_world.Log(line, kind); }

Listing GuardPasses::Start(const std::function<void()>& progress)
{
    const StoredState stored = m_world.ReadState();
    // From here on, a stop that does not get as far as recording itself is an unclean one.
    m_world.ForgetStop();

    BaselineIndex previous;
    std::optional<policy::RuleSet> previousRules;
    IndexRead read = stored.index ? ReadIndexText(*stored.index, previous, previousRules) : IndexRead::Damaged;
    if (read == IndexRead::Damaged && stored.previousIndex) {
        read = ReadIndexText(*stored.previousIndex, previous, previousRules);
        if (read != IndexRead::Damaged)
            Log(kTextIndexFellBack, GuardEvent::Error);
    }
    const bool haveIndex = read != IndexRead::Damaged;
    std::optional<AcceptRequest> accept;
    if (stored.accept) {
        accept = ParseAcceptRequest(*stored.accept);
        if (!accept)
            Log(kTextAcceptUnreadable, GuardEvent::Error);
        else if (!haveIndex && !accept->all) {
            Log(kTextAcceptNeedsAll, GuardEvent::Error);
            accept.reset();
        }
    }
    // The administrator's word on every file: what stands is taken, whatever the last stop was.
    const bool acceptAll = accept && accept->all;
    std::unordered_map<std::string, Digest> acceptFiles;
    if (accept)
        for (const AcceptRequest::File& file : accept->files)
            acceptFiles[Folded(file.path)] = file.hash;
    if (acceptAll)
        m_kind = StartKind::Deploy;
    else if (!haveIndex)
        m_kind = stored.index || stored.previousIndex ? StartKind::NoBaseline : StartKind::First;
    else if (stored.cleanStop && stored.deploy)
        m_kind = StartKind::Deploy;
    else if (stored.cleanStop)
        m_kind = StartKind::Clean;
    else
        m_kind = StartKind::Unclean;
    if (m_kind == StartKind::NoBaseline) {
        Log(kTextNoBaseline, GuardEvent::Error);
        m_status.noBaseline = true;
    } else if (m_kind == StartKind::Unclean) {
        // The previous release recorded no stop: its index is compared by content, without alarm.
        Log(read == IndexRead::Legacy ? kTextLegacyIndex : kTextUncleanStop,
            read == IndexRead::Legacy ? GuardEvent::Action : GuardEvent::Error);
    }
    if (stored.deploy && m_kind != StartKind::Deploy) {
        if (haveIndex)
            Log(kTextDeployIgnored, GuardEvent::Error);
        m_world.ForgetDeploy();
    }
    const bool comparing = m_kind == StartKind::Clean || m_kind == StartKind::Unclean;
    // A legacy index says nothing of its rules: taken as the rules of now. Under other rules, a file
    // the old ones did not protect is newly covered, not new.
    std::unique_ptr<policy::Engine> before_;
    if (comparing && previousRules && previousRules->lists != m_engine.Rules().lists)
        before_ = std::make_unique<policy::Engine>(std::move(*previousRules));
    auto newlyCovered = [&](const std::string& path) { return before_ && !before_->DecideChange(path).refused; };

    Listing listing = m_world.StartWalk(&progress);
    const bool usable = m_world.StoreUsable();

    uint64_t stored_ = 0, accepted = 0, takenIn = 0;
    std::vector<bool> used(previous.Count());
    std::vector<BaselineFile> toKeep;
    std::vector<std::string> taken;   // scripts taken away here: the pass after the start reads the walk without them
    for (const std::string& path : listing.files) {
        const PathState state = listing.states[Folded(path)];
        const size_t before = haveIndex ? previous.Find(path) : BaselineIndex::npos;
        if (before != BaselineIndex::npos)
            used[before] = true;
        const bool known = before != BaselineIndex::npos;
        if (state.kind == PathState::Link) {
            // A link that stood when the baseline was taken is left as it is, and never followed; one
            // that came while the guard was down is new.
            if (!comparing || (known && previous.IsLink(before)) || (!known && newlyCovered(path))) {
                BaselineFile link;
                link.path = path;
                link.link = true;
                link.stored = false;
                m_baseline.Add(link);
            }
            continue;
        }
        const auto named = acceptFiles.find(Folded(path));
        bool acceptNamed = false;
        if (named != acceptFiles.end()) {
            const std::optional<Digest> now = m_world.Hash(path);
            acceptNamed = now && *now == named->second;
            if (!acceptNamed)
                Log(Format(kTextAcceptChanged, m_world.Shown(path).c_str()), GuardEvent::Error);
        }
        if (comparing && !acceptNamed && IsStoredFile(previous, before) && m_engine.DecideChange(path).refused) {
            // What the baseline says stands; the pass after the start undoes what differs.
            const BaselineFile file = previous.At(before);
            stored_ += file.stored ? file.size : 0;
            if (!file.stored)
                m_status.detectionOnly.push_back(m_world.Shown(file.path));
            m_baseline.Add(file);
            continue;
        }
        // Scripts that hold a keyword or that the detector takes for a shell go first: they are never
        // taken into the baseline.
        const policy::ReadScope scope = m_engine.ScopeOfRead(path);
        bool judged = true;
        if (scope.scanned) {
            const GuardDecision decision = DecideContent(m_engine, scope, m_world.ReadContent(path));
            Act(path, decision);
            if (decision.undo == Undo::Quarantine) {
                if (m_world.Look(path).kind == PathState::Absent)
                    taken.push_back(path);
                continue;
            }
            // Read only in part: the reconcile pass reads it again.
            judged = decision.undo != Undo::LookAgain;
        }
        if (!m_engine.DecideChange(path).refused) {
            if (judged)
                m_clean[Folded(path)] = {state.size, state.lastWrite};
            continue;
        }
        if (comparing) {
            // A file the baseline does not know came while the guard was down, unless only the rules
            // of now cover it: the pass after the start takes it away.
            if (acceptNamed)
                ++accepted;
            else if (newlyCovered(path))
                ++takenIn;
            else
                continue;
        }
        BaselineFile file;
        file.path = path;
        file.size = state.size;
        file.lastWrite = state.lastWrite;
        if (m_kind == StartKind::NoBaseline) {
            // Known by its hash, so that a change is reported; never kept, never put back.
            const std::optional<Digest> hash = m_world.Hash(path);
            if (!hash)
                continue;
            file.hash = *hash;
            file.stored = false;
            m_baseline.Add(file);
            continue;
        }
        const bool unchanged = IsStoredFile(previous, before) && previous.IsStored(before) &&
                               previous.At(before).size == state.size && previous.At(before).lastWrite == state.lastWrite &&
                               m_world.HasObject(previous.HashOf(before));
        const bool fits = usable && state.size <= m_settings.maxFileBytes && stored_ + state.size <= m_settings.maxTotalBytes;
        if (m_kind == StartKind::Deploy && !unchanged)
            ++accepted;
        if (unchanged && fits) {
            file.hash = previous.HashOf(before);
        } else if (fits) {
            // Kept below, many at once; counted at the size seen now.
            stored_ += state.size;
            toKeep.push_back(file);
            continue;
        } else {
            file.stored = false;
            const std::optional<Digest> hash = m_world.Hash(path);
            if (!hash)
                continue;
            file.hash = *hash;
            m_status.detectionOnly.push_back(m_world.Shown(path));
        }
        stored_ += file.stored ? file.size : 0;
        m_baseline.Add(file);
        if (m_baseline.Count() % 64 == 0)
            progress();
    }
    if (comparing) {
        // Baselined files that went while the guard was down come back in the pass; a folder that
        // could not be listed says nothing about them.
        for (size_t i = 0; i < previous.Count(); ++i) {
            const std::string path(previous.PathOf(i));
            if (used[i] || !IsStoredFile(previous, i) || !m_engine.DecideChange(path).refused)
                continue;
            const BaselineFile file = previous.At(i);
            stored_ += file.stored ? file.size : 0;
            if (!file.stored)
                m_status.detectionOnly.push_back(m_world.Shown(file.path));
            m_baseline.Add(file);
        }
    }
    std::vector<KeepJob> jobs(toKeep.size());
    for (size_t i = 0; i < toKeep.size(); ++i)
        jobs[i].path = toKeep[i].path;
    m_world.Keep(jobs, progress);
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Unreadable now: the pass after the start sees it as a new file.
        if (!jobs[i].kept) {
            stored_ -= toKeep[i].size;
            continue;
        }
        BaselineFile& file = toKeep[i];
        stored_ += jobs[i].size - file.size;
        file.hash = jobs[i].digest;
        file.size = jobs[i].size;
        m_copiedAtStart += jobs[i].copied ? 1 : 0;
        m_baseline.Add(file);
    }
    for (const std::string& folder : listing.folders) {
        const size_t before = haveIndex ? previous.Find(folder) : BaselineIndex::npos;
        const bool known = before != BaselineIndex::npos && previous.IsDirectory(before);
        // A folder made while the guard was down is new: emptied by the pass, it goes. One the old
        // rules did not lock (a file of no type in it was free) is newly covered.
        if (IsLockedFolder(folder) && (!comparing || known || (!known && newlyCovered(folder + "\\x")))) {
            BaselineFile entry;
            entry.path = folder;
            entry.directory = true;
            entry.stored = false;
            m_baseline.Add(entry);
        }
    }
    if (comparing) {
        // Folders of the baseline that went while the guard was down are made again by the restores.
        for (size_t i = 0; i < previous.Count(); ++i) {
            const std::string folder(previous.PathOf(i));
            if (previous.IsDirectory(i) && !listing.states.count(Folded(folder)) && IsLockedFolder(folder))
                m_baseline.Add(previous.At(i));
        }
    }
    m_baseline.Finish();
    m_status.protectedFiles = m_baseline.Files();
    m_status.baselineBytes = stored_;

    if (m_kind != StartKind::NoBaseline && usable)
        m_world.SaveIndex(IndexText(m_baseline, m_engine.Rules()));
    if (accept) {
        Log(Format(kTextAccepted, static_cast<unsigned long long>(accepted), accept->who.c_str()), GuardEvent::Action);
        m_world.ForgetAccept();
    } else if (stored.accept) {
        m_world.ForgetAccept();
    }
    if (m_kind == StartKind::Deploy && !acceptAll) {
        std::string who = *stored.deploy;
        while (!who.empty() && (who.back() == '\n' || who.back() == '\r' || who.back() == ' '))
            who.pop_back();
        Log(Format(kTextDeployAccepted, static_cast<unsigned long long>(accepted), who.c_str()), GuardEvent::Action);
    }
    if (m_kind == StartKind::Deploy && stored.deploy)
        m_world.ForgetDeploy();
    if (takenIn)
        Log(Format(kTextRulesChanged, static_cast<unsigned long long>(takenIn)), GuardEvent::Action);
    if (m_kind == StartKind::Clean) {
        // After a clean stop each copy is only looked for; after an unclean one they are read once
        // the start reports running, and so after a stop that came before they all were.
        std::unordered_map<std::string, bool> there;
        for (const Digest& object : StoredCopies())
            there.emplace(ToHex(object), m_world.HasObject(object));
        VerifyCopies(there);
        if (stored.cleanStop->find(kCopiesOwed) != std::string::npos)
            m_copiesToVerify = StoredCopies();
    }
    for (const std::string& path : taken)
        listing.states.erase(Folded(path));
    if (!taken.empty())
        listing.files.erase(std::remove_if(listing.files.begin(), listing.files.end(),
                                           [&](const std::string& path) { return !listing.states.count(Folded(path)); }),
                            listing.files.end());
    return listing;
}

std::vector<Digest> GuardPasses::StoredCopies() const
{
    std::vector<Digest> objects;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < m_baseline.Count(); ++i)
        if (IsStoredFile(m_baseline, i) && m_baseline.IsStored(i) && seen.insert(ToHex(m_baseline.HashOf(i))).second)
            objects.push_back(m_baseline.HashOf(i));
    return objects;
}

std::vector<Digest> GuardPasses::TakeCopiesToVerify()
{
    m_copiesOwed = m_copiesOwed || !m_copiesToVerify.empty();
    return std::move(m_copiesToVerify);
}

void GuardPasses::CopiesVerified(const std::vector<Digest>& objects, const std::vector<bool>& intact)
{
    std::unordered_map<std::string, bool> damaged;
    for (size_t j = 0; j < objects.size() && j < intact.size(); ++j)
        if (!intact[j] && !m_world.ObjectIntact(objects[j]))
            damaged.emplace(ToHex(objects[j]), false);
    VerifyCopies(damaged);
    m_copiesOwed = false;
}

void GuardPasses::VerifyCopies(const std::unordered_map<std::string, bool>& intact)
{
    for (size_t i = 0; i < m_baseline.Count(); ++i) {
        if (!IsStoredFile(m_baseline, i) || !m_baseline.IsStored(i))
            continue;
        auto known = intact.find(ToHex(m_baseline.HashOf(i)));
        if (known != intact.end() && !known->second)
            LostCopy(std::string(m_baseline.PathOf(i)));
    }
}

std::vector<std::string> GuardPasses::BaselinedFiles(const Listing& listing) const
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < m_baseline.Count(); ++i) {
        if (!IsStoredFile(m_baseline, i))
            continue;
        const std::string path(m_baseline.PathOf(i));
        const auto state = listing.states.find(Folded(path));
        if (state != listing.states.end() && state->second.kind == PathState::File)
            paths.push_back(path);
    }
    return paths;
}

std::unordered_map<std::string, Digest> GuardPasses::HashFiles(const std::vector<std::string>& paths)
{
    // On as many threads as pay. The stored copies are read after the start: a restore checks its
    // own copy first, so nothing waits on them.
    std::vector<std::optional<Digest>> hashes;
    m_world.HashAll(paths, hashes);
    std::unordered_map<std::string, Digest> byPath;
    for (size_t i = 0; i < paths.size() && i < hashes.size(); ++i)
        if (hashes[i])
            byPath.emplace(Folded(paths[i]), *hashes[i]);
    return byPath;
}

void GuardPasses::LostCopy(const std::string& path)
{
    if (std::find(m_status.lostCopies.begin(), m_status.lostCopies.end(), m_world.Shown(path)) != m_status.lostCopies.end())
        return;
    m_status.lostCopies.push_back(m_world.Shown(path));
    m_statusDirty = true;
    Log(Format(kTextCopyLost, m_world.Shown(path).c_str()), GuardEvent::Error);
}

void GuardPasses::FinishStart(const Listing& listing, bool subtreeWatches, size_t roots)
{
    Log(Format(kTextStarted, m_settings.mode == GuardMode::Audit ? kTextAudit : kTextEnforce,
               static_cast<unsigned long long>(m_status.protectedFiles), static_cast<double>(m_status.baselineBytes) / 1048576.0,
               static_cast<unsigned long long>(m_copiedAtStart), static_cast<unsigned long long>(roots),
               subtreeWatches ? kTextWatchSubtree : kTextWatchEachFolder),
        GuardEvent::Action);
    // What changed while the guard was down, or while the baseline was being taken: the start's walk
    // says what stood when each folder was listed, and its watch what changed after. After an unclean
    // stop by content, each file hashed now that its folder is watched: a file whose size and last
    // write time were put back is still found.
    if (m_kind != StartKind::Unclean) {
        Pass(listing, true);
        return;
    }
    const std::unordered_map<std::string, Digest> hashes = HashFiles(BaselinedFiles(listing));
    Pass(listing, false, &hashes);
    m_copiesToVerify = StoredCopies();
}

void GuardPasses::Act(const std::string& path, const GuardDecision& decision)
{
    if (decision.undo == Undo::Nothing || decision.undo == Undo::LookAgain)
        return;
    const bool audit = m_settings.mode == GuardMode::Audit;
    const char* mode = audit ? kTextAudit : kTextEnforce;
    const std::optional<policy::DetectorFinding>& finding = decision.verdict.finding;
    std::string line = finding
        ? Format(kTextActionLine, mode, audit ? kTextWould : "", ActionText(decision), m_world.Shown(path).c_str(), kTextDetector,
                 finding->rule.c_str())
        : decision.verdict.rule
        ? Format(kTextActionLine, mode, audit ? kTextWould : "", ActionText(decision), m_world.Shown(path).c_str(),
                 policy::ListDisplayName(decision.verdict.rule->list), m_world.ShownEntry(*decision.verdict.rule).c_str())
        : Format(kTextActionLineNoRule, mode, audit ? kTextWould : "", ActionText(decision), m_world.Shown(path).c_str());

    FileOutcome outcome;
    std::string unlisted;
    if (!audit && Covered(path) && decision.undo != Undo::ReportOnly) {
        QuarantineRecord record;
        record.time = m_world.Now();
        record.mode = policy::ModeName(decision.verdict.mode);
        if (finding) {
            record.list = finding->family;
            record.rule = finding->rule;
        } else if (decision.verdict.rule) {
            record.list = policy::ListDisplayName(decision.verdict.rule->list);
            record.rule = m_world.EntryText(*decision.verdict.rule);
        }
        // The changed file goes first, whatever becomes of the restore: tampered bytes never stay.
        if (decision.undo == Undo::Quarantine || decision.undo == Undo::QuarantineAndRestore) {
            outcome = m_world.Quarantine(path, record);
            if (outcome && !m_world.AddToManifest(record))
                unlisted = Format(kTextNotInManifest, static_cast<unsigned long long>(record.id), m_world.Shown(m_world.ManifestPath()).c_str());
        }
        if (outcome && (decision.undo == Undo::Restore || decision.undo == Undo::QuarantineAndRestore)) {
            outcome = m_world.Restore(m_baseline.At(decision.baseline));
            if (outcome.failure == FileFailure::DamagedBaseline)
                LostCopy(path);
        }
    }
    GuardCounts& counts = m_status.counts;
    if (!outcome) {
        ++counts.failed;
        line = Format(kTextActionFailed, m_world.Shown(path).c_str(), FailureText(outcome).c_str()) + " - " + line;
    } else if (decision.undo == Undo::ReportOnly) {
        ++counts.detectedOnly;
    } else if (!audit) {
        counts.quarantined += decision.undo == Undo::Quarantine || decision.undo == Undo::QuarantineAndRestore;
        counts.restored += decision.undo == Undo::Restore || decision.undo == Undo::QuarantineAndRestore;
    }
    if (decision.undo == Undo::Quarantine)
        m_clean.erase(Folded(path));
    line += unlisted;
    m_status.Remember(m_world.Now(), line);
    m_statusDirty = true;
    // An attacker who rewrites a file in a loop: every write undone, one line a minute.
    if (m_repeats.Admit(std::to_string(static_cast<int>(decision.undo)) + "|" + line, m_world.Tick()))
        Log(line, !outcome ? GuardEvent::Error : audit ? GuardEvent::WouldAct : GuardEvent::Action);
}

void GuardPasses::HandlePath(const std::string& path, bool appeared)
{
    if (m_world.IsOwnTemporary(path) || !Covered(path))
        return;
    const PathState state = m_world.Look(path);
    if (state.kind == PathState::Directory) {
        if (!appeared)
            return;
        // Its files came with it (a rename brings no notice for them): each one is looked at.
        const Listing listing = m_world.ListTree(path);
        m_world.Watch(path);
        for (const std::string& sub : listing.folders)
            m_world.Watch(sub);
        for (const std::string& file : listing.files)
            Act(file, DecidePath(m_engine, m_baseline, file, m_world));
        std::vector<std::string> folders = listing.folders;
        folders.push_back(path);
        RemoveNewEmptyFolders(folders);
        return;
    }
    Act(path, DecidePath(m_engine, m_baseline, path, m_world));
    if (state.kind == PathState::Absent) {
        // A folder that went: every baselined file under it comes back.
        const auto [first, last] = m_baseline.Below(path);
        std::vector<std::string> folders;
        for (size_t i = first; i < last; ++i) {
            const std::string below(m_baseline.PathOf(i));
            if (m_baseline.IsDirectory(i))
                folders.push_back(below);
            else
                Act(below, DecidePath(m_engine, m_baseline, below, m_world));
        }
        if (first < last) {
            m_world.Watch(path);
            for (const std::string& folder : folders)
                if (m_world.Look(folder).kind == PathState::Directory)
                    m_world.Watch(folder);
        }
    }
}

void GuardPasses::RemoveNewEmptyFolders(std::vector<std::string> folders)
{
    // Deepest first, so that a tree of empty folders goes whole.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders) {
        if (!IsLockedFolder(folder) || m_baseline.Find(folder) != BaselineIndex::npos || !m_world.IsEmptyFolder(folder))
            continue;
        const bool audit = m_settings.mode == GuardMode::Audit;
        const std::string line = Format(kTextActionLineNoRule, audit ? kTextAudit : kTextEnforce, audit ? kTextWould : "",
                                        kTextRemovedFolder, m_world.Shown(folder).c_str());
        if (audit) {
            Log(line, GuardEvent::WouldAct);
            continue;
        }
        if (!m_world.RemoveFolder(folder))
            continue;
        ++m_status.counts.removedFolders;
        m_status.Remember(m_world.Now(), line);
        m_statusDirty = true;
        Log(line, GuardEvent::Action);
    }
}

void GuardPasses::Reconcile(const Listing* watchedAtStart)
{
    Listing listing = m_world.ListRoots(nullptr);
    if (watchedAtStart) {
        for (const std::string& folder : listing.folders)
            if (!watchedAtStart->states.count(Folded(folder)))
                m_world.Watch(folder);
    }
    Pass(listing, true);
}

void GuardPasses::Pass(const Listing& listing, bool quick, const std::unordered_map<std::string, Digest>* hashes)
{
    ListedWorld eyes(m_world, listing, hashes);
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
        Act(path, DecidePath(m_engine, m_baseline, path, eyes, quick));
    }
    for (const std::string& path : listing.files) {
        if (m_baseline.Find(path) != BaselineIndex::npos || m_world.IsOwnTemporary(path))
            continue;
        const PathState& state = listing.states.at(Folded(path));
        auto clean = m_clean.find(Folded(path));
        if (clean != m_clean.end() && clean->second == std::make_pair(state.size, state.lastWrite))
            continue;
        const GuardDecision decision = DecidePath(m_engine, m_baseline, path, eyes, true);
        // An audited finding is told once, not at every pass.
        if (decision.undo == Undo::Nothing || (decision.undo == Undo::ReportOnly && decision.change == Change::Keyword))
            m_clean[Folded(path)] = {state.size, state.lastWrite};
        Act(path, decision);
    }
    RemoveNewEmptyFolders(listing.folders);
}

void GuardPasses::LogRepeats()
{
    for (const RepeatFilter::Repeats& repeats : m_repeats.Due(m_world.Tick()))
        Log(Format(kTextRepeated, static_cast<unsigned long long>(repeats.count), repeats.key.substr(repeats.key.find('|') + 1).c_str()),
            GuardEvent::Action);
}

void GuardPasses::RecordCleanStop()
{
    const bool owed = m_copiesOwed || !m_copiesToVerify.empty();
    m_world.RecordCleanStop("clean " + m_world.Now() + "\n" + (owed ? std::string(kCopiesOwed) + "\n" : std::string()));
}

} // namespace guard
