// What the guard does about a path: a table over what stands there, what the baseline says and what
// the rules allow, with a world of files made up for each case.
#include "GuardDecision.h"

#include <gtest/gtest.h>

#include <map>

using namespace guard;
using policy::ListId;

namespace {

// Turns the one letter that stands for a file's content into its hash, so two files match exactly
// when their letters do.
Digest DigestOf(char c)
{
    Digest d{};
    d.fill(static_cast<uint8_t>(c));
    return d;
}

// Filled by position in the tables, so the order of the fields matters. The three flags default to
// false, and a row names them only when it needs one.
struct FakeFile {
    PathState state;
    char content;            // stands for the bytes: the hash is DigestOf(content)
    bool holdsKeyword = false;
    bool unreadable = false;
    bool shell = false;   // the detector's finding
};

// Serves made-up files to DecidePath and counts the reads, so a test can tell a decision made from
// the state alone from one that opened the file.
struct FakeWorld : GuardWorld {
    std::map<std::string, FakeFile> files;
    int hashes = 0, keywordScans = 0;

    PathState Look(const std::string& path) override
    {
        // The lookup is exact, upper and lower case included, so a file has to be entered under
        // the spelling that is later asked for. An unknown path gets the default state, which
        // stands for nothing there.
        auto found = files.find(path);
        return found == files.end() ? PathState{} : found->second.state;
    }
    std::optional<Digest> Hash(const std::string& path) override
    {
        ++hashes;
        // at() throws for a path without a file, so a decision that hashes something absent fails
        // the test instead of getting a made-up digest.
        const FakeFile& file = files.at(path);
        return file.unreadable ? std::nullopt : std::optional<Digest>(DigestOf(file.content));
    }
    policy::FileContent ReadContent(const std::string& path) override
    {
        ++keywordScans;
        const FakeFile& file = files.at(path);
        policy::FileContent content;
        content.unreadable = file.unreadable;
        // Keyword and finding are set independently, and both may be present; which of them
        // decides is left to the code under test. The 0 is the keyword's place in the rule list,
        // which holds a single entry.
        if (file.holdsKeyword)
            content.keyword = policy::KeywordMatch{0, 5};
        if (file.shell)
            content.finding = policy::DetectorFinding{"php.request-to-exec", "request-to-sink", 7, {}};
        return content;
    }
};

// The defaults equal the size and time in the baseline, so a file built with them looks untouched
// until its content is hashed.
PathState State(PathState::Kind kind, uint64_t size = 10, uint64_t time = 100) { return PathState{kind, size, time}; }

// Two sites with opposite rules: under d:\web everything is protected except jpg, while e:\site
// forbids only one name and has its php files scanned for a keyword.
policy::RuleSet Rules()
{
    policy::RuleSet rules;
    rules[ListId::StrictMonitoredDirs] = {"d:\\web"};
    rules[ListId::StrictAllowedTypes] = {"jpg"};
    rules[ListId::RegularMonitoredDirs] = {"e:\\site"};
    rules[ListId::RegularBlockedNames] = {"global.asa"};
    rules[ListId::ScanMonitoredDirs] = {"e:\\site"};
    rules[ListId::ScanScriptTypes] = {"php"};
    rules[ListId::ScanKeywords] = {"eval($_post"};
    return rules;
}

BaselineIndex Baseline()
{
    BaselineIndex index;
    index.Add({"d:\\web\\index.asp", 10, 100, DigestOf('a'), true, false});
    // With stored false there is no copy to put back, so a change to this file can only be
    // reported.
    index.Add({"d:\\web\\big.mdb", 10, 100, DigestOf('b'), false, false});   // detection only
    index.Add({"e:\\site\\global.asa", 10, 100, DigestOf('g'), true, false});
    index.Add({"d:\\web\\sub", 0, 0, Digest{}, false, true});
    index.Finish();
    return index;
}

struct Case {
    const char* what;
    std::string path;
    FakeFile file;   // what stands there; kind Absent for nothing
    bool quick;
    Undo undo;
    Change change;
    const char* rule;   // the deciding entry, "" for none
};

} // namespace

TEST(GuardDecision, EachChangeIsUndoneOrLeftAsTheRulesSay)
{
    const policy::Engine engine(Rules());
    const BaselineIndex baseline = Baseline();
    // The content letter decides where size and time agree: index.asp has the hash of 'a', so 'x'
    // with size 10 and time 100 is a change. The quick row with those same values stops at size
    // and time and finds nothing; with time 101 the hash is taken and the change is seen.
    const Case cases[] = {
        {"baselined and untouched", "d:\\web\\index.asp", {State(PathState::File), 'a'}, false, Undo::Nothing, Change::None, "d:\\web"},
        {"baselined, changed", "d:\\web\\index.asp", {State(PathState::File), 'x'}, false, Undo::QuarantineAndRestore, Change::Changed, "d:\\web"},
        {"baselined, case of the name changed", "D:\\WEB\\INDEX.ASP", {State(PathState::File), 'x'}, false, Undo::QuarantineAndRestore, Change::Changed, "d:\\web"},
        {"baselined, deleted", "d:\\web\\index.asp", {State(PathState::Absent), 0}, false, Undo::Restore, Change::Deleted, "d:\\web"},
        {"baselined, replaced by a folder", "d:\\web\\index.asp", {State(PathState::Directory), 0}, false, Undo::QuarantineAndRestore, Change::Replaced, "d:\\web"},
        {"baselined, replaced by a link", "d:\\web\\index.asp", {State(PathState::Link), 0}, false, Undo::QuarantineAndRestore, Change::Replaced, "d:\\web"},
        {"baselined, unreadable now", "d:\\web\\index.asp", {State(PathState::File), 'x', false, true}, false, Undo::LookAgain, Change::None, "d:\\web"},
        {"baselined, cannot be looked at", "d:\\web\\index.asp", {State(PathState::Unknown), 0}, false, Undo::LookAgain, Change::None, "d:\\web"},
        {"detection only, changed", "d:\\web\\big.mdb", {State(PathState::File), 'x'}, false, Undo::ReportOnly, Change::Changed, "d:\\web"},
        {"detection only, deleted", "d:\\web\\big.mdb", {State(PathState::Absent), 0}, false, Undo::ReportOnly, Change::Deleted, "d:\\web"},
        {"black-listed name rewritten", "e:\\site\\global.asa", {State(PathState::File), 'y'}, false, Undo::QuarantineAndRestore, Change::Changed, "global.asa"},
        {"forbidden new file", "d:\\web\\shell.asp", {State(PathState::File), 's'}, false, Undo::Quarantine, Change::NewFile, "d:\\web"},
        {"forbidden new link", "d:\\web\\outside", {State(PathState::Link), 0}, false, Undo::Quarantine, Change::NewFile, "d:\\web"},
        {"a white-listed type", "d:\\web\\photo.jpg", {State(PathState::File), 'p'}, false, Undo::Nothing, Change::None, ""},
        {"outside every monitored folder", "d:\\other\\x.asp", {State(PathState::File), 'o'}, false, Undo::Nothing, Change::None, ""},
        {"new black-listed name", "e:\\site\\sub\\global.asa", {State(PathState::File), 'n'}, false, Undo::Quarantine, Change::NewFile, "global.asa"},
        {"a script holding a keyword", "e:\\site\\up.php", {State(PathState::File), 'k', true}, false, Undo::Quarantine, Change::Keyword, "eval($_post"},
        {"a clean script", "e:\\site\\up.php", {State(PathState::File), 'c'}, false, Undo::Nothing, Change::None, ""},
        {"a shell the detector finds", "e:\\site\\up.php", {State(PathState::File), 's', false, false, true}, false, Undo::Quarantine, Change::Keyword, "php.request-to-exec"},
        {"a keyword and a finding: the keyword decides", "e:\\site\\up.php", {State(PathState::File), 's', true, false, true}, false, Undo::Quarantine, Change::Keyword, "eval($_post"},
        {"a script read only in part", "e:\\site\\up.php", {State(PathState::File), 's', true, true}, false, Undo::LookAgain, Change::None, ""},
        {"a new folder itself", "d:\\web\\new", {State(PathState::Directory), 0}, false, Undo::Nothing, Change::None, ""},
        {"nothing there", "d:\\web\\gone.asp", {State(PathState::Absent), 0}, false, Undo::Nothing, Change::None, ""},
        {"quick: same size and time", "d:\\web\\index.asp", {State(PathState::File, 10, 100), 'x'}, true, Undo::Nothing, Change::None, "d:\\web"},
        {"quick: other time", "d:\\web\\index.asp", {State(PathState::File, 10, 101), 'x'}, true, Undo::QuarantineAndRestore, Change::Changed, "d:\\web"},
    };
    for (const Case& c : cases) {
        FakeWorld world;
        // An absent file is left out of the world, so it reaches DecidePath as a path nobody
        // knows, the way Look answers for it.
        if (c.file.state.kind != PathState::Absent)
            world.files[c.path] = c.file;
        const GuardDecision decision = DecidePath(engine, baseline, c.path, world, c.quick);
        EXPECT_EQ(decision.undo, c.undo) << c.what;
        EXPECT_EQ(decision.change, c.change) << c.what;
        // A rule list entry comes before a detector finding, and with neither the text is empty.
        // In the row with both, the keyword's text is therefore expected, not the finding's name.
        const std::string rule = decision.verdict.rule      ? std::string(decision.verdict.rule->text)
                                 : decision.verdict.finding ? decision.verdict.finding->rule
                                                            : "";
        EXPECT_EQ(rule, c.rule) << c.what;
    }
}

TEST(GuardDecision, ALinkIsNeverReadAndQuickPassesReadNothingUnchanged)
{
    const policy::Engine engine(Rules());
    const BaselineIndex baseline = Baseline();
    FakeWorld world;
    world.files["e:\\site\\link.php"] = {State(PathState::Link), 0};
    // The name and folder would make this a script to scan, but a link is judged without opening
    // it. No rule forbids new files here, so it stays, unlike the new link under d:\web in the
    // table above.
    EXPECT_EQ(DecidePath(engine, baseline, "e:\\site\\link.php", world).undo, Undo::Nothing);
    world.files["d:\\web\\index.asp"] = {State(PathState::File, 10, 100), 'a'};
    DecidePath(engine, baseline, "d:\\web\\index.asp", world, true);
    // Both calls share one world, so a zero sum covers the link as well as the quick pass over the
    // unchanged page.
    EXPECT_EQ(world.hashes + world.keywordScans, 0);
}

TEST(GuardDecision, TheDetectorSettingDecidesWhatAFindingDoes)
{
    using policy::DetectorSetting;
    // Audit sits between the other two: the finding is reported, but the verdict refuses nothing
    // and has no mode, so callers that look only at refused see an allowed file.
    const struct {
        DetectorSetting setting;
        Undo undo;
        policy::Mode mode;
    } cases[] = {
        {DetectorSetting::Enforce, Undo::Quarantine, policy::Mode::Detector},
        {DetectorSetting::Audit, Undo::ReportOnly, policy::Mode::None},
        {DetectorSetting::Off, Undo::Nothing, policy::Mode::None},
    };
    for (const auto& c : cases) {
        // The setting belongs to the engine, not to the decision, so a new engine is built for
        // each row while the file stays the same.
        const policy::Engine engine(Rules(), c.setting);
        FakeWorld world;
        world.files["e:\\site\\up.php"] = {State(PathState::File), 's', false, false, true};
        const GuardDecision decision = DecidePath(engine, Baseline(), "e:\\site\\up.php", world);
        EXPECT_EQ(decision.undo, c.undo) << policy::DetectorSettingName(c.setting);
        EXPECT_EQ(decision.verdict.mode, c.mode) << policy::DetectorSettingName(c.setting);
        EXPECT_EQ(decision.verdict.refused, c.setting == DetectorSetting::Enforce);
    }
}
