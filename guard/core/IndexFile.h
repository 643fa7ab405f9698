// The baseline index as stored: a header, the twelve lists it was taken under (a line per entry),
// one line per baseline entry, and a last line holding the SHA-256 of everything before it, so that
// a damaged or hand-edited index is known and never put to use. The index of the previous release (header
// "qelFileMon baseline 1", no fingerprint, no check) is still read: see ReadIndexText.
#pragma once
#include "BaselineIndex.h"
#include "RuleSet.h"

#include <optional>
#include <string>

namespace guard {

// The first line of the previous release's index.
inline constexpr char kLegacyIndexHeader[] = "qelFileMon baseline 1\n";

std::string IndexText(const BaselineIndex& index, const policy::RuleSet& rules);
// The same into text, whose memory is used again: a large fresh buffer is slow to fill under Wine.
void WriteIndexText(const BaselineIndex& index, const policy::RuleSet& rules, std::string& text);

enum class IndexRead {
    Checked,   // whole, and its check holds
    Legacy,    // the previous release's index, whole: taken as it is (it has no check to hold)
    Damaged,   // anything else: not used
};
// rules: the lists the index was taken under; nullopt for a legacy index.
IndexRead ReadIndexText(const std::string& text, BaselineIndex& index, std::optional<policy::RuleSet>& rules);
// Whether the text would read as Checked or Legacy, without building the index: a check that holds
// is taken for a whole index (only the guard writes one).
bool IndexWhole(const std::string& text);

} // namespace guard
