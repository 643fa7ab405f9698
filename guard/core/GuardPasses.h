// The guard's passes in plain code against a GuardWorld: the start (the stored baseline loaded,
// checked and compared with the site, or taken when the administrator says so), the handling of one
// path, the reconcile pass, the bookkeeping of an action and the empty-folder rule. guard/win runs
// them from the service's loop; the tests run them against a made-up site.
#pragma once
#include "Engine.h"
#include "GuardDecision.h"
#include "GuardSettings.h"
#include "GuardStatus.h"
#include "GuardWorld.h"
#include "PublishRequest.h"
#include "AcceptRequest.h"
#include "RepeatFilter.h"

#include <functional>
#include <string>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace guard {

// How a start treats what stands: decided from the stored index and the stop records.
enum class StartKind {
    First,        // no index was ever stored: what stands is taken
    Clean,        // after a clean stop: compared with the stored baseline by size and last write time
    Unclean,      // after a crash, a kill or a stop not recorded: compared by content, copies verified
    Deploy,       // after unload.bat's clean stop: what stands is taken (the administrator's act)
    NoBaseline,   // the index and its previous generation are damaged: nothing is taken, nothing restored
};

class GuardPasses {
public:
    // roots: the outermost monitored folders that stand.
    GuardPasses(const policy::Engine& engine, const GuardSettings& settings, std::vector<std::string> roots, GuardWorld& world);

    // The baseline as the stored state and the stop records say, from the start's walk (StartWalk:
    // every folder watched from its listing on). Scripts that hold a keyword are taken away here.
    // Gives the walk without them.
    Listing Start(const std::function<void()>& progress);
    // Then: the start is logged and what differs from the baseline is undone (after an unclean stop,
    // by content: every protected file is hashed).
    void FinishStart(const Listing& listing, bool subtreeWatches, size_t roots);

    void HandlePath(const std::string& path, bool appeared);
    // watchedAtStart: the walk the watches were set from; folders made since get theirs here.
    void Reconcile(const Listing* watchedAtStart = nullptr);
    // Logs the counts of repeated actions whose quiet period is over.
    void LogRepeats();
    // Written at the end of Run; a stop before the stored copies owed a check were all verified
    // says so, and the next start verifies them.
    void RecordCleanStop();
    // The stored copies a start after an unclean stop verifies once it reports running (each once,
    // however many files hold its content): read away from the loop, the answers come back through
    // CopiesVerified. Every restore still checks its copy first.
    std::vector<Digest> TakeCopiesToVerify();
    // intact[j] for objects[j]. A copy found damaged is looked at again (a baseline accept may have
    // written it anew since) and, still damaged, reported as a lost copy.
    void CopiesVerified(const std::vector<Digest>& objects, const std::vector<bool>& intact);
    // baseline publish, between notifications: the staged files placed in the site and taken into the
    // baseline and the saved index in the same step.
    PublishAnswer Publish(const PublishRequest& request);
    // baseline accept while the guard runs: taken at once, as a start would take it. nullopt when it
    // must wait for the next start (no usable store or baseline).
    std::optional<uint64_t> AcceptNow(const AcceptRequest& request);

    StartKind Kind() const { return m_kind; }
    const GuardStatus& Status() const { return m_status; }
    const BaselineIndex& Baseline() const { return m_baseline; }
    bool TakeStatusDirty()
    {
        const bool dirty = m_statusDirty;
        m_statusDirty = false;
        return dirty;
    }

private:
    bool Covered(const std::string& path) const;   // lies in a monitored root
    bool IsLockedFolder(const std::string& path) const;
    void Act(const std::string& path, const GuardDecision& decision);
    void Pass(const Listing& listing, bool quick, const std::unordered_map<std::string, Digest>* hashes = nullptr);
    void RemoveNewEmptyFolders(std::vector<std::string> folders);
    void VerifyCopies(const std::unordered_map<std::string, bool>& intact);
    // The stored files of the baseline that the walk found as files.
    std::vector<std::string> BaselinedFiles(const Listing& listing) const;
    std::unordered_map<std::string, Digest> HashFiles(const std::vector<std::string>& paths);
    std::vector<Digest> StoredCopies() const;
    void LostCopy(const std::string& path);
    void Log(const std::string& line, GuardEvent kind);
    void MoveBaseline(const std::vector<BaselineFile>& taken, const std::unordered_set<std::string>& newFolders);

    const policy::Engine& m_engine;
    GuardSettings m_settings;
    std::vector<std::string> m_roots;                         // normalised
    std::vector<std::string> m_lockRoots, m_lockExceptions;   // normalised folders of lists 0 and 2
    GuardWorld& m_world;
    StartKind m_kind = StartKind::First;
    BaselineIndex m_baseline;
    // Files outside the baseline that were found clean, by folded path: size and last write time.
    std::unordered_map<std::string, std::pair<uint64_t, uint64_t>> m_clean;
    RepeatFilter m_repeats;
    GuardStatus m_status;
    uint64_t m_copiedAtStart = 0;
    bool m_statusDirty = false;
    std::string m_indexText;   // the saved index's text, its memory used again at each save
    std::vector<Digest> m_copiesToVerify;
    bool m_copiesOwed = false;   // handed out and not answered yet
};

} // namespace guard
