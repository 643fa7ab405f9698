// baseline accept taken by the running guard at once, between notifications: each named file whose
// content still has the hash the administrator saw, or with no names every protected file that
// differs from the baseline, is kept in the store and put in the baseline and the saved index.
#include "GuardPasses.h"

#include "Format.h"
#include "GuardTexts.h"
#include "PathText.h"

namespace guard {

std::optional<uint64_t> GuardPasses::AcceptNow(const AcceptRequest& request)
{
    if (!m_world.StoreUsable() || m_kind == StartKind::NoBaseline)
        return std::nullopt;
    struct Candidate {
        std::string path;
        std::optional<Digest> named;
        PathState before;
    };
    std::vector<Candidate> candidates;
    auto consider = [&](const std::string& path, std::optional<Digest> named) {
        const PathState state = m_world.Look(path);
        if (state.kind != PathState::File || !m_engine.DecideChange(path).refused)
            return;
        const size_t at = m_baseline.Find(path);
        if (!named && at != BaselineIndex::npos && m_baseline.IsStored(at) && m_baseline.At(at).size == state.size &&
            m_baseline.At(at).lastWrite == state.lastWrite)
            return;
        if (named && m_world.Hash(path) != named) {
            Log(policy::Format(kTextAcceptChanged, m_world.Shown(path).c_str()), GuardEvent::Error);
            return;
        }
        // Never a shell: it is taken away, not accepted.
        const policy::ReadScope scope = m_engine.ScopeOfRead(path);
        if (scope.scanned && DecideContent(m_engine, scope, m_world.ReadContent(path)).undo == Undo::Quarantine)
            return;
        candidates.push_back({path, named, state});
    };
    if (request.all) {
        const Listing listing = m_world.ListRoots(nullptr);
        for (const std::string& path : listing.files)
            consider(path, std::nullopt);
    }
    for (const AcceptRequest::File& file : request.files)
        if (Covered(file.path))
            consider(file.path, file.hash);

    std::vector<KeepJob> jobs(candidates.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].path = candidates[i].path;
    m_world.Keep(jobs, [] {});
    std::vector<BaselineFile> taken;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Candidate& candidate = candidates[i];
        // What was kept must be what stands (a write during the copy shows in the time or the size),
        // and a copy already stored under its hash must not be a damaged one.
        const PathState after = m_world.Look(candidate.path);
        if (!jobs[i].kept || (candidate.named && jobs[i].digest != *candidate.named) || after.size != candidate.before.size ||
            after.lastWrite != candidate.before.lastWrite || jobs[i].size != after.size || !m_world.ObjectIntact(jobs[i].digest)) {
            Log(policy::Format(kTextAcceptChanged, m_world.Shown(candidate.path).c_str()), GuardEvent::Error);
            continue;
        }
        BaselineFile file;
        file.path = candidate.path;
        file.size = after.size;
        file.lastWrite = after.lastWrite;
        file.hash = jobs[i].digest;
        taken.push_back(file);
    }
    if (!taken.empty())
        MoveBaseline(taken, {});
    Log(policy::Format(kTextAccepted, static_cast<unsigned long long>(taken.size()), request.who.c_str()), GuardEvent::Action);
    return taken.size();
}

} // namespace guard
