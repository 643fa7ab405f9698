// The guard: takes the baseline of every protected file when the service starts, then watches the
// monitored folders and undoes every forbidden change it sees, and compares the whole tree with the
// baseline now and then for what the notifications missed. Detection and undo, not prevention.
#pragma once
#include "BaselineStore.h"
#include "CopyCheck.h"
#include "Engine.h"
#include "FolderWatcher.h"
#include "GuardDecision.h"
#include "GuardPasses.h"
#include "GuardSettings.h"
#include "GuardStatus.h"
#include "QuarantineStore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guard {

struct GuardPlaces {
    std::string baseline;     // C:\OrviFileMon\Baseline
    std::string quarantine;   // C:\OrviFileMon\Quarantine
    std::string log;          // C:\OrviFileMon\Log\qelFileMon.log
    std::string status;       // the status file, the guard's part is appended to what it holds
};

// Where the guard's events go: the event log in the service, a recorder in tests.
using GuardEventSink = std::function<void(GuardEvent kind, const std::string& text)>;

class Guard {
public:
    Guard(policy::RuleSet rules, GuardSettings settings, GuardPlaces places, GuardEventSink events);
    ~Guard();

    // The baseline as the stored state says (see GuardPasses), the scripts that hold a keyword taken
    // away, the watches set, what changed while the guard was down undone. progress is called now
    // and then, so that the service can tell it is still starting.
    void Start(const std::function<void()>& progress);

    // Until stop is signalled: notifications handled as they come, the tree compared every
    // reconcileSeconds and whenever notifications were lost. Its end is recorded as a clean stop.
    void Run(HANDLE stop);
    // What Run records when it ends; for a host that stops the guard without running it.
    void RecordCleanStop();

    // Makes Run look at the stop event at once; from any thread.
    void Wake();

    // One comparison of the whole tree with the baseline (the reconcile pass).
    void Reconcile();
    // Handles what the watches have seen within timeoutMs; false when nothing came.
    bool HandleNotifications(DWORD timeoutMs);
    // The stored copies a start after an unclean stop verifies are read on threads of their own;
    // Run reports a damaged one when they are all in. This waits for them and reports at once.
    void FinishCopyCheck();

    const GuardStatus& Status() const { return m_passes->Status(); }
    const BaselineIndex& Baseline() const { return m_passes->Baseline(); }
    StartKind Kind() const { return m_passes->Kind(); }
    bool WatchesSubtrees() const { return m_subtreeWatches; }
    size_t Watches() const { return m_watcher ? m_watcher->Count() : 0; }

private:
    class World;

    const MonitoredRoot* RootOf(const std::string& path) const;
    // watchEach: the start's walk, which watches each folder before listing it.
    void WalkRoots(Listing& listing, const std::function<void()>* progress, bool watchEach);
    void Log(const std::string& line, GuardEvent kind);
    void WriteStatus(bool now);
    // baseline publish: a request in the Baseline folder carried out between notifications, answered there.
    void TakePublishRequest();
    // baseline accept while running: taken at once the same way.
    void TakeAcceptRequest();
    // A damaged copy the check found, reported once every copy was read.
    void TakeCopyCheck(bool wait);

    policy::Engine m_engine;
    GuardSettings m_settings;
    GuardPlaces m_places;
    GuardEventSink m_events;
    std::vector<std::unique_ptr<MonitoredRoot>> m_roots;
    BaselineStore m_store;
    QuarantineStore m_quarantine;
    std::unique_ptr<CopyCheck> m_copyCheck;   // reads m_store: ends before it
    bool m_storeUsable = false;
    std::unique_ptr<World> m_world;
    std::unique_ptr<GuardPasses> m_passes;
    std::unique_ptr<FolderWatcher> m_watcher;
    bool m_subtreeWatches = true;
    std::string m_listsStatus;   // what the status file held before the guard's part
    uint64_t m_statusWrittenAt = 0;
};

} // namespace guard
