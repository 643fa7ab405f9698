/*
 * Gives small rule sets to an Engine and checks what it decides about paths. Changes are judged by
 * the strict and the regular mode, each tested alone and then together through DecideChange. Reads
 * take two steps: ScopeOfRead settles whether the path is to be scanned, and DecideRead joins that
 * scope with a keyword match and a detector finding. Most checks also name the deciding entry by
 * list and index, so a right answer given by the wrong rule fails. The rules live in memory and
 * the test creates none of the paths.
 */
#include "Engine.h"

#include <gtest/gtest.h>

#include <string>

using namespace policy;

namespace {
// A decision expected of the engine: refused or not, and the entry that decides (list, index),
// or index -1 when no entry is named.
struct Case {
    std::string path;
    bool refused;
    // Not compared when index is -1; such cases carry a list only to fill the field.
    ListId list;
    int index;
};

// Failures show the path, since many cases share this helper. An ASSERT here leaves only the
// helper, so the caller's remaining cases still run.
void ExpectVerdict(const Verdict& verdict, const Case& c)
{
    EXPECT_EQ(verdict.refused, c.refused) << c.path;
    if (c.index < 0) {
        EXPECT_FALSE(verdict.rule.has_value()) << c.path;
        return;
    }
    ASSERT_TRUE(verdict.rule.has_value()) << c.path;
    EXPECT_EQ(verdict.rule->list, c.list) << c.path;
    EXPECT_EQ(verdict.rule->index, c.index) << c.path;
}

constexpr ListId kMonitored = ListId::StrictMonitoredDirs;
}

TEST(StrictProtection, MonitoredDirectoriesCoverWholeComponentsCharacterByCharacter)
{
    RuleSet rules;
    // Entries may differ in form: a drive root, a trailing backslash, or blanks and doubled
    // backslashes around the name. The last one still has to cover F:\Site\x and report index 4.
    rules[ListId::StrictMonitoredDirs] = {
        "d:\\web",
        "E:\\",
        u8"d:\\网站",
        u8"d:\\ΑΒΓ",             // letters outside ASCII fold as NTFS folds them
        " f:\\site\\\\ ",
    };
    const Engine engine(rules);
    // An entry covers the directory itself and what lies below it, but the match must end at a
    // component boundary: d:\web covers d:\web\a.asp and not d:\website\a.asp. The same holds for
    // names outside ASCII, so d:\网站 covers neither the shorter d:\网 nor the doubled name. A path
    // written with forward slashes is not matched.
    const Case cases[] = {
        {"d:\\web", true, kMonitored, 0},
        {"d:\\web\\a.asp", true, kMonitored, 0},
        {"D:\\WEB\\SUB\\A.ASP", true, kMonitored, 0},
        {"d:\\website\\a.asp", false, kMonitored, -1},
        {"d:\\we", false, kMonitored, -1},
        {"d:/web/a.asp", false, kMonitored, -1},
        {"c:\\web\\a.asp", false, kMonitored, -1},
        {"e:\\any\\where.txt", true, kMonitored, 1},
        {u8"d:\\网站\\a.asp", true, kMonitored, 2},
        {u8"d:\\网站网站\\a.asp", false, kMonitored, -1},
        {u8"d:\\网\\a.asp", false, kMonitored, -1},
        {u8"d:\\αβγ\\a.asp", true, kMonitored, 3},
        {u8"d:\\αβγδ\\a.asp", false, kMonitored, -1},
        {"F:\\Site\\x", true, kMonitored, 4},
        {"f:\\sitex", false, kMonitored, -1},
    };
    for (const Case& c : cases)
        ExpectVerdict(engine.DecideStrict(c.path), c);
}

TEST(StrictProtection, AllowsGloballyWhiteListedTypes)
{
    RuleSet rules;
    rules[ListId::StrictMonitoredDirs] = {"d:\\web"};
    // The leading dot of an entry is optional and case does not count, so "JPG" allows a.jpg. The
    // type is what follows the last dot of the file name: a.tar.gz has type gz and is allowed by
    // index 2, while a.gif.asp has type asp and stays refused.
    rules[ListId::StrictAllowedTypes] = {".gif", "JPG", "gz", u8"图片", "."};
    const Engine engine(rules);
    const ListId types = ListId::StrictAllowedTypes;
    const Case cases[] = {
        {"d:\\web\\a.gif", false, types, 0},
        {"d:\\web\\A.GIF", false, types, 0},
        {"d:\\web\\a.jpg", false, types, 1},
        {"d:\\web\\a.tar.gz", false, types, 2},
        {"d:\\web\\a.gif.asp", true, kMonitored, 0},
        {"d:\\web\\.gif", false, types, 0},
        {"d:\\web\\README", true, kMonitored, 0},        // no dot, no type
        {"d:\\web\\a.", true, kMonitored, 0},            // an empty type matches no entry, not even "."
        {"d:\\web\\x.gif\\a", true, kMonitored, 0},      // the dot of a directory is no type
        {u8"d:\\web\\a.图片", false, types, 3},
        {"d:\\web\\a.gifx", true, kMonitored, 0},
    };
    for (const Case& c : cases)
        ExpectVerdict(engine.DecideStrict(c.path), c);
}

TEST(StrictProtection, WhiteListedDirectoriesAllowTheirTypesOrAllWhenNoneAreListed)
{
    RuleSet rules;
    rules[ListId::StrictMonitoredDirs] = {"d:\\web"};
    rules[ListId::StrictAllowedDirs] = {"d:\\web\\upload\\", "d:\\web\\cache"};
    const ListId dirs = ListId::StrictAllowedDirs;
    {
        // StrictAllowedDirTypes is still empty here, which means that the white-listed directories
        // allow every type, even a name without one.
        const Engine everyType(rules);
        const Case cases[] = {
            {"d:\\web\\upload\\x.asp", false, dirs, 0},
            {"d:\\web\\upload\\deep\\x", false, dirs, 0},
            {"d:\\web\\CACHE\\x.php", false, dirs, 1},
            {"d:\\web\\uploads\\x.asp", true, kMonitored, 0},
            {"d:\\web\\x.asp", true, kMonitored, 0},
        };
        for (const Case& c : cases)
            ExpectVerdict(everyType.DecideStrict(c.path), c);
    }
    // Once types are listed, a white-listed directory allows those alone. For upload\x.asp the
    // directory matches but the type does not, so the refusal falls back to the monitored
    // directory, index 0. The second engine is needed to test the changed rules.
    rules[ListId::StrictAllowedDirTypes] = {"jpg", ".PNG"};
    const Engine someTypes(rules);
    const Case cases[] = {
        {"d:\\web\\upload\\x.jpg", false, dirs, 0},
        {"d:\\web\\upload\\x.png", false, dirs, 0},
        {"d:\\web\\upload\\x.asp", true, kMonitored, 0},
        {"d:\\web\\upload\\x", true, kMonitored, 0},
        {"d:\\web\\x.jpg", true, kMonitored, 0},     // the dir types hold only inside the dirs
    };
    for (const Case& c : cases)
        ExpectVerdict(someTypes.DecideStrict(c.path), c);
}

TEST(RegularProtection, BlocksWholeNamesAndRunsOutsideWhiteListedDirectories)
{
    RuleSet rules;
    rules[ListId::RegularMonitoredDirs] = {"d:\\web"};
    // Blocked names must equal the whole file name, while blocked parts may stand anywhere in it.
    // So index.asp is refused and index.aspx is not, but my_shell.php is caught by "Shell".
    rules[ListId::RegularBlockedNames] = {"index.asp", u8"木马.asp"};
    rules[ListId::RegularBlockedParts] = {"Shell", "ab", u8"马"};
    rules[ListId::RegularAllowedDirs] = {"d:\\web\\cache"};
    const Engine engine(rules);
    const ListId names = ListId::RegularBlockedNames, parts = ListId::RegularBlockedParts;
    // Several cases meet more than one rule and fix the precedence. 木马.asp equals a blocked name
    // and also contains the part 马, and the name is reported. cache\shell.php contains a blocked
    // part, yet the white-listed directory allows it and is named as the deciding entry. The
    // characters 马 and 骂 share their first UTF-8 byte, which must not count as a match.
    const Case cases[] = {
        {"d:\\web\\INDEX.ASP", true, names, 0},
        {"d:\\web\\sub\\index.asp", true, names, 0},
        {"d:\\web\\index.aspx", false, names, -1},
        {"d:\\web\\my_shell.php", true, parts, 0},
        {"d:\\web\\x\\shell\\a.txt", false, parts, -1},      // only the file name counts
        {"d:\\web\\cache\\shell.php", false, ListId::RegularAllowedDirs, 0},
        {"d:\\other\\shell.php", false, parts, -1},
        {u8"d:\\web\\木马.asp", true, names, 1},
        {"d:\\web\\xAB.txt", true, parts, 1},
        {u8"d:\\web\\a马.txt", true, parts, 2},
        {u8"d:\\web\\a骂.txt", false, parts, -1},
    };
    for (const Case& c : cases)
        ExpectVerdict(engine.DecideRegular(c.path), c);
}

TEST(KeywordInterception, ScansMonitoredScriptsThatNoWhiteListCovers)
{
    RuleSet rules;
    rules[ListId::ScanMonitoredDirs] = {"d:\\web"};
    rules[ListId::ScanScriptTypes] = {"asp", ".PHP"};
    // This list takes single files as well as directories. The entry safe.asp covers exactly that
    // file: in safe.aspx.asp the text runs on with an "x", so the file is still scanned.
    rules[ListId::ScanAllowedPaths] = {"d:\\web\\static", "d:\\web\\safe.asp"};
    const Engine engine(rules);
    struct ScopeCase {
        std::string path;
        bool scanned;
        // Index in ScanAllowedPaths of the entry that exempts the path, or -1 when none does. It
        // tells an exempted path from one that was out of scope anyway.
        int allowedBy;
    };
    const ScopeCase cases[] = {
        {"d:\\web\\a.asp", true, -1},
        {"d:\\web\\sub\\A.Php", true, -1},
        {"d:\\web\\a.html", false, -1},
        {"d:\\web\\asp", false, -1},
        {"d:\\other\\a.asp", false, -1},
        {"d:\\web\\static\\a.asp", false, 0},
        {"d:\\web\\safe.asp", false, 1},
        {"d:\\web\\safe.aspx.asp", true, -1},
    };
    for (const ScopeCase& c : cases) {
        const ReadScope scope = engine.ScopeOfRead(c.path);
        EXPECT_EQ(scope.scanned, c.scanned) << c.path;
        EXPECT_EQ(scope.allowedBy ? scope.allowedBy->index : -1, c.allowedBy) << c.path;
    }
    // Passing true as the second argument brings in a file whose type is not listed. It does not
    // override the white list, as the next line shows.
    EXPECT_TRUE(engine.ScopeOfRead("d:\\web\\a.html", true).scanned);
    EXPECT_FALSE(engine.ScopeOfRead("d:\\web\\static\\a.html", true).scanned);
}

TEST(KeywordInterception, RefusesAScannedReadWhoseContentHoldsAKeyword)
{
    RuleSet rules;
    rules[ListId::ScanMonitoredDirs] = {"d:\\web"};
    rules[ListId::ScanScriptTypes] = {"asp"};
    // The blank entry matches nothing but keeps its place, so the hit is reported as index 1.
    // Matching ignores the blanks around an entry and its case, while the verdict returns the text
    // as it was entered, blanks included.
    rules[ListId::ScanKeywords] = {"  ", " wscript.shell ", "*eval*(*"};
    const Engine engine(rules);
    const std::string content = "<% Set o = CreateObject(\"WScript.Shell\") %>";
    // The content is searched before any path is considered; the hit lies at offset 25, the "W"
    // after the opening quote.
    const std::optional<KeywordMatch> match = FindKeyword(engine.Keywords(), content.data(), content.size());

    const Verdict refused = engine.DecideRead(engine.ScopeOfRead("d:\\web\\a.asp"), match);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.mode, Mode::Keyword);
    ASSERT_TRUE(refused.rule.has_value());
    EXPECT_EQ(refused.rule->list, ListId::ScanKeywords);
    EXPECT_EQ(refused.rule->index, 1);
    EXPECT_EQ(refused.rule->text, " wscript.shell ");
    EXPECT_EQ(refused.keywordOffset, content.find("WScript"));
    EXPECT_EQ(refused.monitoredBy->index, 0);

    // A refusal needs both halves: the same match is ignored for a type that is not scanned, and a
    // scanned path without a match is let through.
    EXPECT_FALSE(engine.DecideRead(engine.ScopeOfRead("d:\\web\\a.txt"), match).refused);
    EXPECT_FALSE(engine.DecideRead(engine.ScopeOfRead("d:\\web\\a.asp"), std::nullopt).refused);
}

TEST(KeywordInterception, TheDetectorRefusesWhereKeywordsApplyAndNoKeywordDecided)
{
    RuleSet rules;
    rules[ListId::ScanMonitoredDirs] = {"d:\\web"};
    rules[ListId::ScanScriptTypes] = {"php"};
    rules[ListId::ScanAllowedPaths] = {"d:\\web\\vendor"};
    rules[ListId::ScanKeywords] = {"eval("};
    const DetectorFinding finding{"php.request-to-exec", "request-to-sink", 12, {}};
    // Built by hand, so no content is searched: the match points at entry 0, "eval(", and the
    // cases depend only on how DecideRead weighs its inputs.
    const KeywordMatch keyword{0, 3};
    // Each row is one combination of detector setting, path and keyword match, with the same
    // finding always supplied. A keyword outranks the detector and drops the finding from the
    // verdict. Audit keeps the finding but refuses nothing, so its mode is None. The white-listed
    // folder is not refused either, yet its mode is Keyword, unlike the paths that are out of
    // scope.
    const struct {
        const char* what;
        DetectorSetting setting;
        const char* path;
        bool keyword;
        bool refused;
        Mode mode;
        bool findingKept;
    } cases[] = {
        {"enforce", DetectorSetting::Enforce, "d:\\web\\a.php", false, true, Mode::Detector, true},
        {"a keyword decides first", DetectorSetting::Enforce, "d:\\web\\a.php", true, true, Mode::Keyword, false},
        {"audit: noted, not refused", DetectorSetting::Audit, "d:\\web\\a.php", false, false, Mode::None, true},
        {"off", DetectorSetting::Off, "d:\\web\\a.php", false, false, Mode::None, false},
        {"white-listed folder", DetectorSetting::Enforce, "d:\\web\\vendor\\a.php", false, false, Mode::Keyword, false},
        {"type not listed", DetectorSetting::Enforce, "d:\\web\\a.txt", false, false, Mode::None, false},
        {"outside the monitored folders", DetectorSetting::Enforce, "e:\\a.php", false, false, Mode::None, false},
    };
    for (const auto& c : cases) {
        // The detector setting is given at construction, so each row needs an engine of its own.
        const Engine engine(rules, c.setting);
        const Verdict verdict = engine.DecideRead(engine.ScopeOfRead(c.path), c.keyword ? std::optional(keyword) : std::nullopt,
                                                  finding);
        EXPECT_EQ(verdict.refused, c.refused) << c.what;
        EXPECT_EQ(verdict.mode, c.mode) << c.what;
        EXPECT_EQ(verdict.finding.has_value(), c.findingKept) << c.what;
        // A detector refusal is explained by its finding instead of a rule, so the rule must be
        // empty and the offset, 12, must arrive unchanged.
        if (c.mode == Mode::Detector) {
            EXPECT_FALSE(verdict.rule.has_value()) << "no rule list entry decided";
            EXPECT_EQ(verdict.finding->offset, 12u);
        }
    }
}

TEST(Engine, AChangeIsRefusedByEitherModeAndExplainedEntryByEntry)
{
    RuleSet rules;
    // The three monitored directories are nested: d:\web\bin for strict, d:\web for regular and
    // the whole drive for scanning. A path in bin is thus subject to all of them at once.
    rules[ListId::StrictMonitoredDirs] = {"d:\\web\\bin"};
    rules[ListId::StrictAllowedTypes] = {"log"};
    rules[ListId::RegularMonitoredDirs] = {"d:\\web"};
    rules[ListId::RegularBlockedParts] = {"shell"};
    rules[ListId::ScanMonitoredDirs] = {"d:\\"};
    rules[ListId::ScanScriptTypes] = {"asp", "log"};
    const Engine engine(rules);

    const Verdict strict = engine.DecideChange("d:\\web\\bin\\a.dll");
    EXPECT_TRUE(strict.refused);
    EXPECT_EQ(strict.mode, Mode::Strict);
    // The strict mode allows this file for its type, log, but that does not bind the regular mode,
    // which refuses it for "shell".
    const Verdict regular = engine.DecideChange("d:\\web\\bin\\shell.log");
    EXPECT_TRUE(regular.refused);
    EXPECT_EQ(regular.mode, Mode::Regular);
    EXPECT_EQ(regular.rule->text, "shell");
    // With no blocked part in the name, neither mode refuses. The verdict still carries a rule:
    // the strict type entry that allowed the file.
    const Verdict allowed = engine.DecideChange("d:\\web\\bin\\a.log");
    EXPECT_FALSE(allowed.refused);
    EXPECT_EQ(allowed.rule->list, ListId::StrictAllowedTypes);
    EXPECT_FALSE(engine.DecideChange("d:\\web\\a.asp").refused);

    // DecideChange gives one deciding entry, whereas Explain collects the matching ones from each
    // mode, including those that allow.
    const Explanation why = engine.Explain("d:\\web\\bin\\shell.log");
    std::vector<std::pair<ListId, int>> entries;
    for (const RuleEntry& entry : why.entries)
        entries.emplace_back(entry.list, entry.index);
    // The order counts: strict, then regular, then scanning, with the monitored directory first in
    // each group. ScanScriptTypes has index 1 because "log" stands second in that list.
    const std::vector<std::pair<ListId, int>> expected = {
        {ListId::StrictMonitoredDirs, 0}, {ListId::StrictAllowedTypes, 0}, {ListId::RegularMonitoredDirs, 0},
        {ListId::RegularBlockedParts, 0}, {ListId::ScanMonitoredDirs, 0},  {ListId::ScanScriptTypes, 1},
    };
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(why.keywordScanned);
    // The explanation keeps the two change verdicts apart: strict allows the file by its type,
    // regular refuses it by its name.
    EXPECT_FALSE(why.strict.refused);
    EXPECT_TRUE(why.regular.refused);
}

TEST(RuleSet, NamesEveryListAfterItsRuleFile)
{
    // STREQ compares the characters; a plain comparison of C strings would compare their
    // addresses.
    EXPECT_STREQ(ListDisplayName(ListId::StrictMonitoredDirs), "FileMonChkDir.dat");
    EXPECT_STREQ(ListDisplayName(ListId::RegularBlockedParts), "FileMonBlockFileChkFile2.dat");
    EXPECT_STREQ(ListDisplayName(ListId::ScanAllowedPaths), "FileMonScanExDir.dat");
}
