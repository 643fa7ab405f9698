/*
 * Normalises the rule lists once, in the constructor, and then answers from them without changing
 * any state. A change is judged from the path alone, by the strict lists and then the regular
 * ones. A read takes two steps: ScopeOfRead tells from the path whether the content is to be
 * scanned, and DecideRead combines that scope with what the scan found. Verdicts name the first
 * matching entry in list order, while Explain gathers every entry that matches the path.
 */
#include "Engine.h"

#include "PathText.h"

namespace policy {

namespace {
enum class EntryKind { Directory, Type, Name, Keyword };

// A list not named here is taken as a directory list, so a new list of another kind needs its own
// case.
EntryKind KindOf(ListId list)
{
    switch (list) {
    case ListId::StrictAllowedTypes:
    case ListId::StrictAllowedDirTypes:
    case ListId::ScanScriptTypes:
        return EntryKind::Type;
    case ListId::RegularBlockedNames:
    case ListId::RegularBlockedParts:
        return EntryKind::Name;
    case ListId::ScanKeywords:
        return EntryKind::Keyword;
    default:
        return EntryKind::Directory;
    }
}

std::string Normalise(EntryKind kind, std::string_view entry)
{
    switch (kind) {
    case EntryKind::Directory:
        return NormaliseDirectory(entry);
    case EntryKind::Type:
        return NormaliseType(entry);
    case EntryKind::Name:
        return FoldCase(TrimSpace(entry));
    case EntryKind::Keyword:
        break;
    }
    return std::string(TrimSpace(entry));
}

// Keeps blank keywords too: the index of a match must be that of the rule list, as DecideRead
// looks the entry up by it.
std::vector<std::string> TrimmedKeywords(const std::vector<std::string>& keywords)
{
    std::vector<std::string> trimmed;
    trimmed.reserve(keywords.size());
    for (const std::string& keyword : keywords)
        trimmed.emplace_back(TrimSpace(keyword));
    return trimmed;
}

// The folded type of the file the path names; false when its name has no dot.
bool FoldedTypeOf(std::string_view path, std::string& type)
{
    std::string_view raw;
    if (!FileTypeOf(FileNameOf(path), raw))
        return false;
    type = FoldCase(raw);
    return true;
}
}

// m_keywords reads m_rules, not the parameter, which has been moved from by then. This holds
// because the header declares m_rules first.
Engine::Engine(RuleSet rules, DetectorSetting detector)
    : m_rules(std::move(rules)), m_keywords(TrimmedKeywords(m_rules[ListId::ScanKeywords])), m_detector(detector)
{
    for (int l = 0; l < kListCount; ++l) {
        const ListId list = static_cast<ListId>(l);
        const EntryKind kind = KindOf(list);
        if (kind == EntryKind::Keyword)
            continue;
        const std::vector<std::string>& entries = m_rules[list];
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entries that normalise to nothing are dropped, but the others keep their index in
            // the rule list: the blocked names "a.asp", " " and "b.asp" are stored with indexes 0
            // and 2.
            std::string normalised = Normalise(kind, entries[i]);
            if (!normalised.empty())
                m_normalised[static_cast<size_t>(l)].push_back({static_cast<int>(i), std::move(normalised)});
        }
    }
}

// Gives the entry as written in the rules, not its normalised form; the index is the one in the
// rule list.
RuleEntry Engine::Ref(ListId list, int index) const
{
    return {list, index, m_rules[list][static_cast<size_t>(index)]};
}

std::optional<RuleEntry> Engine::FirstCovering(ListId list, std::string_view path) const
{
    for (const Entry& entry : Normalised(list))
        if (DirectoryCovers(entry.normalised, path))
            return Ref(list, entry.index);
    return std::nullopt;
}

std::optional<RuleEntry> Engine::TypeEntry(ListId list, std::string_view path) const
{
    std::string type;
    if (!FoldedTypeOf(path, type))
        return std::nullopt;
    for (const Entry& entry : Normalised(list))
        if (entry.normalised == type)
            return Ref(list, entry.index);
    return std::nullopt;
}

// Whole names are tried before parts, so a name that both lists catch is reported under the first.
// With the part "shell" blocked, d:\web\MyShell.txt folds to myshell.txt and is caught.
std::optional<RuleEntry> Engine::BlockingEntry(std::string_view path) const
{
    const std::string name = FoldCase(FileNameOf(path));
    for (const Entry& entry : Normalised(ListId::RegularBlockedNames))
        if (entry.normalised == name)
            return Ref(ListId::RegularBlockedNames, entry.index);
    for (const Entry& entry : Normalised(ListId::RegularBlockedParts))
        if (ContainsRun(name, entry.normalised))
            return Ref(ListId::RegularBlockedParts, entry.index);
    return std::nullopt;
}

// With d:\web monitored, gif an allowed type and no allowed directories, d:\web\a.gif passes with
// the rule gif, and d:\web\a.asp is refused with the rule d:\web. A path outside the monitored
// directories gets a verdict with nothing set.
Verdict Engine::DecideStrict(std::string_view path) const
{
    Verdict verdict;
    verdict.monitoredBy = FirstCovering(ListId::StrictMonitoredDirs, path);
    if (!verdict.monitoredBy)
        return verdict;
    verdict.mode = Mode::Strict;
    if ((verdict.rule = TypeEntry(ListId::StrictAllowedTypes, path)))
        return verdict;
    // The normalised list is what counts, so a list whose entries all normalise to nothing lets
    // every type pass, just as an empty one does.
    const bool everyTypeInAllowedDirs = Normalised(ListId::StrictAllowedDirTypes).empty();
    if (everyTypeInAllowedDirs || TypeEntry(ListId::StrictAllowedDirTypes, path)) {
        if ((verdict.rule = FirstCovering(ListId::StrictAllowedDirs, path)))
            return verdict;
    }
    verdict.refused = true;
    verdict.rule = verdict.monitoredBy;
    return verdict;
}

// The mode is set only when an entry decides: a monitored file that nothing allows or blocks comes
// back with monitoredBy alone. Allowed directories are looked at first and so win over a blocked
// name.
Verdict Engine::DecideRegular(std::string_view path) const
{
    Verdict verdict;
    verdict.monitoredBy = FirstCovering(ListId::RegularMonitoredDirs, path);
    if (!verdict.monitoredBy)
        return verdict;
    if ((verdict.rule = FirstCovering(ListId::RegularAllowedDirs, path))) {
        verdict.mode = Mode::Regular;
        return verdict;
    }
    if ((verdict.rule = BlockingEntry(path))) {
        verdict.mode = Mode::Regular;
        verdict.refused = true;
    }
    return verdict;
}

Verdict Engine::DecideChange(std::string_view path) const
{
    Verdict strict = DecideStrict(path);
    if (strict.refused)
        return strict;
    Verdict regular = DecideRegular(path);
    if (regular.refused)
        return regular;
    // Nothing refuses here. A strict rule is the entry that allowed the change; without one the
    // path lies outside strict protection, and the regular verdict stands.
    return strict.rule ? strict : regular;
}

ReadScope Engine::ScopeOfRead(std::string_view path, bool anyType) const
{
    ReadScope scope;
    scope.monitoredBy = FirstCovering(ListId::ScanMonitoredDirs, path);
    if (!scope.monitoredBy || (!anyType && !TypeEntry(ListId::ScanScriptTypes, path)))
        return scope;
    // Looked up only for a file that would otherwise be scanned, so scanned and allowedBy are
    // never both set.
    scope.allowedBy = FirstCovering(ListId::ScanAllowedPaths, path);
    scope.scanned = !scope.allowedBy;
    return scope;
}

Verdict Engine::DecideRead(const ReadScope& scope, const std::optional<KeywordMatch>& match,
                           const std::optional<DetectorFinding>& finding) const
{
    Verdict verdict;
    verdict.monitoredBy = scope.monitoredBy;
    if (scope.allowedBy) {
        verdict.mode = Mode::Keyword;
        verdict.rule = scope.allowedBy;
    }
    if (scope.scanned && match) {
        verdict.refused = true;
        verdict.mode = Mode::Keyword;
        verdict.rule = Ref(ListId::ScanKeywords, static_cast<int>(match->keyword));
        verdict.keywordOffset = match->offset;
    } else if (scope.scanned && finding && m_detector != DetectorSetting::Off) {
        // Reached only without a keyword match. The finding is recorded when the detector merely
        // audits too, with refused left false.
        verdict.finding = finding;
        if (m_detector == DetectorSetting::Enforce) {
            verdict.refused = true;
            verdict.mode = Mode::Detector;
        }
    }
    return verdict;
}

// Compares as the Decide methods do, but does not stop at the first match. Keywords never apply,
// since only the path is known here.
void Engine::AppendMatching(ListId list, std::string_view path, std::vector<RuleEntry>& out) const
{
    const EntryKind kind = KindOf(list);
    std::string type;
    const bool hasType = FoldedTypeOf(path, type);
    const std::string name = FoldCase(FileNameOf(path));
    for (const Entry& entry : Normalised(list)) {
        bool applies = false;
        switch (kind) {
        case EntryKind::Directory:
            applies = DirectoryCovers(entry.normalised, path);
            break;
        case EntryKind::Type:
            applies = hasType && entry.normalised == type;
            break;
        case EntryKind::Name:
            applies = list == ListId::RegularBlockedNames ? entry.normalised == name
                                                          : ContainsRun(name, entry.normalised);
            break;
        case EntryKind::Keyword:
            break;
        }
        if (applies)
            out.push_back(Ref(list, entry.index));
    }
}

Explanation Engine::Explain(std::string_view path) const
{
    Explanation explanation;
    for (int l = 0; l < kListCount; ++l)
        AppendMatching(static_cast<ListId>(l), path, explanation.entries);
    explanation.keywordScanned = ScopeOfRead(path).scanned;
    explanation.strict = DecideStrict(path);
    explanation.regular = DecideRegular(path);
    return explanation;
}

} // namespace policy
