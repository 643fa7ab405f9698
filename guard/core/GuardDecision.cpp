/*
 * Decides what to undo at a path, without undoing it. DecidePath looks at what stands there and
 * finds the path in the baseline: a baselined file is compared with its entry, anything else is
 * judged as new, first by its path and then by its content through DecideContent. What could not
 * be looked at, hashed or read in full gives LookAgain when it matters to the decision, so it is
 * not mistaken for a change.
 */
#include "GuardDecision.h"

namespace guard {

namespace {

GuardDecision Decided(Undo undo, Change change, const policy::Verdict& verdict, size_t baseline = BaselineIndex::npos)
{
    GuardDecision decision;
    decision.undo = undo;
    decision.change = change;
    decision.verdict = verdict;
    decision.baseline = baseline;
    return decision;
}

// A baselined file: anything but its own bytes there is undone.
GuardDecision DecideBaselined(const policy::Engine& engine, const BaselineIndex& baseline, size_t index,
                              const std::string& path, const PathState& state, GuardWorld& world, bool quick)
{
    // The verdict only travels with the decision; it does not alter what is undone here.
    const policy::Verdict verdict = engine.DecideChange(path);
    // Without stored bytes there is nothing to put back, so such a file is only reported.
    const bool stored = baseline.IsStored(index);
    switch (state.kind) {
    case PathState::Unknown:
        return Decided(Undo::LookAgain, Change::None, verdict, index);
    case PathState::Absent:
        return Decided(stored ? Undo::Restore : Undo::ReportOnly, Change::Deleted, verdict, index);
    case PathState::Directory:
    case PathState::Link:
        return Decided(stored ? Undo::QuarantineAndRestore : Undo::ReportOnly, Change::Replaced, verdict, index);
    case PathState::File:
        break;
    }
    const BaselineFile file = baseline.At(index);
    // Quick takes equal size and time as unchanged and spares the hash. A difference in either
    // proves nothing yet: a file rewritten with the same bytes still ends as Nothing below.
    if (quick && state.size == file.size && state.lastWrite == file.lastWrite)
        return Decided(Undo::Nothing, Change::None, verdict, index);
    const std::optional<Digest> hash = world.Hash(path);
    if (!hash)
        return Decided(Undo::LookAgain, Change::None, verdict, index);
    if (*hash == file.hash)
        return Decided(Undo::Nothing, Change::None, verdict, index);
    return Decided(stored ? Undo::QuarantineAndRestore : Undo::ReportOnly, Change::Changed, verdict, index);
}

} // namespace

GuardDecision DecidePath(const policy::Engine& engine, const BaselineIndex& baseline, const std::string& path,
                         GuardWorld& world, bool quick)
{
    const PathState state = world.Look(path);
    const size_t index = baseline.Find(path);
    // A link that stood at the start is left while it stands; whatever takes its place is new.
    if (index != BaselineIndex::npos && baseline.IsLink(index) && state.kind == PathState::Link)
        return GuardDecision();
    // Baselined folders and links fall through, so a file now standing in their place is judged as
    // new.
    if (index != BaselineIndex::npos && !baseline.IsDirectory(index) && !baseline.IsLink(index))
        return DecideBaselined(engine, baseline, index, path, state, world, quick);
    if (state.kind != PathState::File && state.kind != PathState::Link)
        return GuardDecision();

    // Not in the baseline: a new file, or one renamed in.
    const policy::Verdict change = engine.DecideChange(path);
    // The path rules come first: a file they refuse is quarantined without its content being read.
    if (change.refused)
        return Decided(Undo::Quarantine, Change::NewFile, change);
    if (state.kind == PathState::Link)
        return GuardDecision();   // a link's target is never read
    const policy::ReadScope scope = engine.ScopeOfRead(path);
    if (!scope.scanned)
        return GuardDecision();
    return DecideContent(engine, scope, world.ReadContent(path));
}

GuardDecision DecideContent(const policy::Engine& engine, const policy::ReadScope& scope, const policy::FileContent& content)
{
    // Nothing is known of a file read only in part: never clean, looked at again.
    if (content.unreadable)
        return Decided(Undo::LookAgain, Change::None, policy::Verdict());
    // A refusal is tested before a finding, because a finding alone only gets a report and leaves
    // the file where it is.
    const policy::Verdict read = engine.DecideRead(scope, content.keyword, content.finding);
    if (read.refused)
        return Decided(Undo::Quarantine, Change::Keyword, read);
    if (read.finding)
        return Decided(Undo::ReportOnly, Change::Keyword, read);
    return GuardDecision();
}

} // namespace guard
