// What the guard does about one path, from what stands there now, what the baseline says it should
// be and what the rules allow: every decision in plain code, behind a small GuardWorld that a test
// fakes. Events only say which paths to look at; the reconcile pass looks at all of them.
#pragma once
#include "BaselineIndex.h"
#include "Engine.h"
#include "GuardWorld.h"
#include "ScanFile.h"

#include <optional>
#include <string>

namespace guard {

enum class Undo {
    Nothing,
    Quarantine,             // a forbidden new file or link, or a script that holds a keyword or is a shell
    Restore,                // a baselined file that is gone
    QuarantineAndRestore,   // a baselined file that was changed or replaced: the new one kept as evidence
    ReportOnly,             // a change to a file protected by detection only; a shell found by an auditing detector
    LookAgain,              // could not be read: the next reconcile pass tries again
};

// Keyword: the read is refused, by a keyword or by the detector (the verdict's mode says which).
enum class Change { None, NewFile, Changed, Deleted, Replaced, Keyword };

struct GuardDecision {
    Undo undo = Undo::Nothing;
    Change change = Change::None;
    policy::Verdict verdict;                  // the rule behind it
    size_t baseline = BaselineIndex::npos;    // the baseline entry, when there is one
};

// quick (the reconcile pass): a file whose size and last write time match its baseline counts as
// unchanged without reading it. Notifications never take that shortcut.
// The verdict on a script that keyword interception reads, from its content.
GuardDecision DecideContent(const policy::Engine& engine, const policy::ReadScope& scope, const policy::FileContent& content);

GuardDecision DecidePath(const policy::Engine& engine, const BaselineIndex& baseline, const std::string& path,
                         GuardWorld& world, bool quick = false);

} // namespace guard
