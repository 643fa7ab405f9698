// The one place where a decision about a path is made. Built once from the rule lists; const and
// safe to share between threads afterwards.
//
// Paths are full drive-form Windows paths with backslashes; '/' is not a separator. Paths and the
// entries of every list but the keywords are UTF-8, walked by character (see PathText.h); letters
// compare as NTFS compares names, ASCII and the other alphabets alike.
// - A directory entry covers a path that is the entry or lies below it, on whole components:
//   d:\web covers d:\web and d:\web\a.asp, not d:\website\a.asp. A trailing backslash changes
//   nothing (d:\ covers the drive).
// - A file's type is what follows the last dot of its name (the last component); no dot, no type;
//   a trailing dot gives an empty type that no entry matches. ".gif" and "gif" are the same entry.
// - Strict protection refuses a change (write, create, modify, rename, delete) of a file in a
//   monitored dir (list 0) unless its type is in list 1, or it lies in a dir of list 2 and list 3
//   is empty or holds its type.
// - Regular protection refuses a change of a file in a monitored dir (list 4), not in a dir of
//   list 7, whose whole name equals an entry of list 5 or contains an entry of list 6 as a run of
//   characters (case ignored).
// - Keyword interception scans a read by IIS of a file in a monitored dir (list 8) whose type is in
//   list 9 and that no entry of list 11 covers (a full file name covers that one file); the read is
//   refused when the content holds a keyword of list 10 (see KeywordPieces.h). Where no keyword
//   decides, the web-shell detector's finding refuses the read too, unless the detector only audits
//   or is off.
#pragma once
#include "KeywordStream.h"
#include "RuleSet.h"
#include "Verdict.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace policy {

// Whether a read by IIS of a path is scanned for keywords.
struct ReadScope {
    bool scanned = false;
    std::optional<RuleEntry> monitoredBy;   // list 8
    std::optional<RuleEntry> allowedBy;     // list 11, when it lifts the scan
};

class Engine {
public:
    explicit Engine(RuleSet rules, DetectorSetting detector = kDefaultDetectorSetting);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const RuleSet& Rules() const { return m_rules; }
    // The keywords of list 10, indexed as in the list.
    const KeywordSet& Keywords() const { return m_keywords; }
    DetectorSetting Detector() const { return m_detector; }

    Verdict DecideStrict(std::string_view path) const;
    Verdict DecideRegular(std::string_view path) const;
    // A change is refused when either mode refuses it; strict protection speaks first.
    Verdict DecideChange(std::string_view path) const;

    // anyType scans files of every type (a whole-tree keyword scan).
    ReadScope ScopeOfRead(std::string_view path, bool anyType = false) const;
    // The verdict on a read once its content went through Keywords() (nullopt: no keyword in it) and
    // the detector (nullopt: no finding). A keyword decides first.
    Verdict DecideRead(const ReadScope& scope, const std::optional<KeywordMatch>& match,
                       const std::optional<DetectorFinding>& finding = std::nullopt) const;

    Explanation Explain(std::string_view path) const;

private:
    struct Entry {
        int index;
        std::string normalised;
    };
    using Entries = std::vector<Entry>;

    RuleEntry Ref(ListId list, int index) const;
    const Entries& Normalised(ListId list) const { return m_normalised[static_cast<size_t>(list)]; }
    // The first directory entry of the list that covers the path.
    std::optional<RuleEntry> FirstCovering(ListId list, std::string_view path) const;
    std::optional<RuleEntry> TypeEntry(ListId list, std::string_view path) const;
    std::optional<RuleEntry> BlockingEntry(std::string_view path) const;
    void AppendMatching(ListId list, std::string_view path, std::vector<RuleEntry>& out) const;

    RuleSet m_rules;
    std::array<Entries, kListCount> m_normalised;
    KeywordSet m_keywords;
    DetectorSetting m_detector;
};

} // namespace policy
