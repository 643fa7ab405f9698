// What the engine decides about a path, and the rule entries behind the decision.
#pragma once
#include "Modes.h"
#include "RuleSet.h"
#include "detector/ShellDetector.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace policy {

// One entry of one rule list; text points into the engine's rules.
struct RuleEntry {
    ListId list;
    int index;               // position in the list as given to the engine
    std::string_view text;   // the entry as given
};

struct Verdict {
    bool refused = false;
    // Refused: the mode that refuses. Allowed: the mode whose white list allows it, or None.
    Mode mode = Mode::None;
    // Refused: the deciding entry (a monitored dir of list 0 that no white list lifts, a black list
    // entry of list 5 or 6, a keyword of list 10). Allowed: the white-list entry (list 1, 2, 7 or 11)
    // that lifts the rule, if one.
    std::optional<RuleEntry> rule;
    // The monitored dir that brings the path under the mode, if one.
    std::optional<RuleEntry> monitoredBy;
    // Keyword refusals: the offset in the content of the first byte of the match.
    uint64_t keywordOffset = 0;
    // Reads: what the web-shell detector found when no keyword decided. It refuses (mode Detector)
    // unless the detector only audits; rule is then empty, the finding names the detector's rule.
    std::optional<DetectorFinding> finding;
};

// Everything that applies to one path, for an administrator's "why".
struct Explanation {
    std::vector<RuleEntry> entries;   // every entry that applies, in list order
    bool keywordScanned = false;      // reads by IIS are scanned for keywords
    Verdict strict;
    Verdict regular;
};

} // namespace policy
