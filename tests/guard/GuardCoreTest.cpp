// The guard's plain parts: its baseline index, its settings, the repeat filter and the quarantine
// manifest.
#include "BaselineIndex.h"
#include "GuardSettings.h"
#include "QuarantineManifest.h"
#include "RepeatFilter.h"

#include <gtest/gtest.h>

#include <map>

using namespace guard;

namespace {
// A digest with one byte value throughout lets records differ by hash without hashing anything:
// Filled(1) and Filled(2) are unequal, and any two calls with the same byte are equal.
Digest Filled(uint8_t b)
{
    Digest d{};
    d.fill(b);
    return d;
}
}

TEST(BaselineIndex, FindsByPathWithoutCaseAndListsWhatIsBelowAFolder)
{
    BaselineIndex index;
    // The paths go in unsorted and in mixed case, and one of the six is a folder, so what follows
    // depends on Finish, which comes after the last Add and before the first lookup.
    for (const char* path : {"d:\\web\\b.asp", "d:\\web\\sub\\c.asp", "d:\\Web\\A.asp", "d:\\website\\x.asp", "d:\\web\\sub",
                             u8"d:\\web\\Ölçü.asp"})
        index.Add({path, 1, 2, Filled(1), true, std::string(path) == "d:\\web\\sub"});
    index.Finish();
    EXPECT_NE(index.Find("D:\\WEB\\A.ASP"), BaselineIndex::npos);
    const std::string otherCase = u8"d:\\WEB\\ÖLÇÜ.asp";
    EXPECT_NE(index.Find(otherCase), BaselineIndex::npos) << "a letter outside ASCII in the other case";
    // Folding case must not fold accents: Ölçü and ÖLÇÜ are one name, Olcu is another.
    EXPECT_EQ(index.Find("d:\\web\\Olcu.asp"), BaselineIndex::npos);
    EXPECT_EQ(index.Find("d:\\web\\missing.asp"), BaselineIndex::npos);
    EXPECT_EQ(index.Files(), 5u);

    std::vector<std::string> below;
    // Below gives a half-open range of positions in the index, so PathOf can walk it. Of the six
    // entries, five lie under d:\web\, the folder entry sub among them; d:\website shares the
    // letters but not the separator.
    const auto [first, last] = index.Below("d:\\web\\");
    for (size_t i = first; i < last; ++i)
        below.emplace_back(index.PathOf(i));
    EXPECT_EQ(below.size(), 5u) << "d:\\website is not below d:\\web";
    // Here the folder comes without its closing backslash and in another case. The entry for sub
    // itself is not below sub, which leaves one.
    const auto sub = index.Below("d:\\WEB\\sub");
    ASSERT_EQ(sub.second - sub.first, 1u);
    EXPECT_EQ(index.PathOf(sub.first), "d:\\web\\sub\\c.asp");
}

TEST(BaselineIndex, ComesBackAsItWasSaved)
{
    BaselineIndex index;
    // The numbers are chosen to show narrowing: this time needs more than the 53 bits a double
    // holds exactly, and the size in the next record needs more than 32 bits.
    index.Add({"d:\\web\\a.asp", 123, 132456789012345678ull, Filled(0xAB), true, false});
    index.Add({"d:\\web\\big.mdb", 99999999999ull, 7, Filled(2), false, false});
    // The path holds a space, which is also what separates the fields of a saved line, so a reader
    // that split the whole line at spaces would lose its end.
    index.Add({"d:\\web\\網 站\\sub", 0, 0, Digest{}, false, true});
    index.Finish();
    BaselineIndex back;
    ASSERT_TRUE(BaselineIndex::Parse(index.Serialize(), back));
    ASSERT_EQ(back.Count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const BaselineFile a = index.At(i), b = back.At(i);
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.lastWrite, b.lastWrite);
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.stored, b.stored);
        EXPECT_EQ(a.directory, b.directory);
    }
    // In turn: no text, a wrong first line, a digest of only two digits, and a line starting with
    // an unknown letter. The index from the good parse is passed in again, so a refusal must not
    // depend on an empty target.
    for (const char* broken : {"", "not an index\n", "qelFileMon baseline 1\ns 00 1 2 d:\\x\n",
                               "qelFileMon baseline 1\nq " "0000000000000000000000000000000000000000000000000000000000000000 1 2 d:\\x\n"})
        EXPECT_FALSE(BaselineIndex::Parse(broken, back)) << broken;
}

TEST(GuardSettings, DefaultsHoldUnlessAValueIsGoodAndBadOnesAreNamed)
{
    using policy::DetectorSetting;
    struct Case {
        std::map<std::string, std::string> ini;
        GuardMode mode;
        unsigned reconcile;
        uint64_t maxFile;
        DetectorSetting detector;
        size_t problems;
    };
    // A bad value costs only its own setting and adds one problem: in the third row the mode, the
    // seconds and the size are all refused, giving three. "off" is good for the detector but not
    // for the mode. The size is in megabytes, so 8 becomes 8 << 20 = 8388608 bytes.
    const Case cases[] = {
        {{}, GuardMode::Enforce, 60, 64ull << 20, DetectorSetting::Enforce, 0},
        {{{"mode", "AUDIT"}, {"reconcileseconds", "2"}, {"baselinemaxfilemb", "8"}, {"detector", "Audit"}},
         GuardMode::Audit, 2, 8ull << 20, DetectorSetting::Audit, 0},
        {{{"mode", "off"}, {"reconcileseconds", "0"}, {"baselinemaxfilemb", "12abc"}}, GuardMode::Enforce, 60, 64ull << 20,
         DetectorSetting::Enforce, 3},
        {{{"reconcileseconds", "86401"}}, GuardMode::Enforce, 60, 64ull << 20, DetectorSetting::Enforce, 1},
        {{{"detector", "OFF"}}, GuardMode::Enforce, 60, 64ull << 20, DetectorSetting::Off, 0},
        {{{"detector", "on"}}, GuardMode::Enforce, 60, 64ull << 20, DetectorSetting::Enforce, 0},
        // Out of range keeps the default, and says so.
        {{{"detector", "enforce "}}, GuardMode::Enforce, 60, 64ull << 20, DetectorSetting::Enforce, 1},
        {{{"detector", "1"}}, GuardMode::Enforce, 60, 64ull << 20, DetectorSetting::Enforce, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // A missing key reads as an empty string, which must count as unset and not as a problem,
        // or the first row would report some. The map compares exactly, so the keys have to be
        // asked for in lower case.
        const GuardSettings settings = ReadGuardSettings(
            [&](const char* key) {
                auto found = c.ini.find(key);
                return found == c.ini.end() ? std::string() : found->second;
            },
            problems);
        EXPECT_EQ(settings.mode, c.mode);
        EXPECT_EQ(settings.reconcileSeconds, c.reconcile);
        EXPECT_EQ(settings.maxFileBytes, c.maxFile);
        EXPECT_EQ(settings.detector, c.detector);
        EXPECT_EQ(problems.size(), c.problems);
    }
}

TEST(RepeatFilter, TheFirstIsLoggedTheRestCountedUntilTheQuietPeriodEnds)
{
    // Time is passed in with each call, so the test sets it freely and needs no clock.
    RepeatFilter filter(1000);
    EXPECT_TRUE(filter.Admit("restore d:\\web\\a.asp", 0));
    for (int i = 1; i <= 50; ++i)
        EXPECT_FALSE(filter.Admit("restore d:\\web\\a.asp", static_cast<uint64_t>(i)));
    EXPECT_TRUE(filter.Admit("restore d:\\web\\b.asp", 10));
    EXPECT_TRUE(filter.Due(999).empty());
    // The period runs from the first line, not from the last repeat: a was admitted at 0 and last
    // repeated at 50, yet it is due at 1010, where 50 + 1000 would still be ahead. b, admitted at
    // 10, ends exactly here.
    const auto due = filter.Due(1010);
    ASSERT_EQ(due.size(), 1u) << "b was never repeated: nothing to say of it";
    EXPECT_EQ(due[0].count, 50u);
    // Both entries are dropped once due, even b, which had nothing to report. That is why a at
    // 1011 counts as a first line again.
    EXPECT_EQ(filter.Tracked(), 0u);
    EXPECT_TRUE(filter.Admit("restore d:\\web\\a.asp", 1011));
}

TEST(QuarantineManifest, RecordsSurviveTabsAndPercentsAndDamagedLinesAreSkipped)
{
    QuarantineRecord record;
    record.id = 17;
    record.time = "2026-12-13 10:00:00";
    record.mode = "keyword";
    record.list = "FileMonScanKeyWord.dat";
    record.rule = "eval(\t$_post 100%";
    record.hash = std::string(64, 'a');
    record.size = 42;
    record.path = "d:\\web\\up\\shell.php";
    const std::string line = FormatRecord(record);
    // Eight fields need seven tabs, so the tab inside the rule must have been written in another
    // form.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7);
    int damaged = 0;
    // The two middle lines are damaged, while the blank one is passed over without being counted.
    // The same line at both ends gives two records, as parsing does not merge equal ids.
    const auto records = ParseManifest(line + "garbage\n7\tx\n\r\n" + line, &damaged);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(damaged, 2);
    EXPECT_EQ(records[0].rule, record.rule);
    EXPECT_EQ(records[0].path, record.path);
    EXPECT_EQ(records[0].id, 17u);
    EXPECT_EQ(records[0].size, 42u);
    EXPECT_EQ(StoredName(17), "17.bin");
}

TEST(QuarantineManifest, NumberingAndRecordsComeFromTheStoredFilesAsWellAsTheManifest)
{
    auto line = [](uint64_t id) {
        QuarantineRecord r;
        r.id = id;
        r.time = "2026-12-13 00:00:00";
        r.mode = "strict";
        r.hash = std::string(64, 'a');
        r.size = 3;
        r.path = "d:\\web\\x" + std::to_string(id) + ".asp";
        return FormatRecord(r);
    };
    const std::string two = line(1) + line(2);
    // The next number is one above the highest id found in either place: files 4 and 9 without a
    // manifest give 10. A stored file without a readable line is rebuilt. A last line without its
    // newline calls for a rewrite but is not counted as damaged, unlike a bad line in the middle.
    const struct {
        const char* what;
        std::string text;
        std::vector<uint64_t> stored;
        uint64_t nextId;
        std::vector<uint64_t> rebuilt;
        int damaged;
        bool rewrite;
    } cases[] = {
        {"whole and matching", two, {1, 2}, 3, {}, 0, false},
        {"nothing yet", "", {}, 1, {}, 0, false},
        {"manifest lost, files stored", "", {4, 9}, 10, {4, 9}, 0, true},
        {"last append cut short by a crash", two + line(3).substr(0, 20), {1, 2, 3}, 4, {3}, 0, true},
        {"cut short before the file was stored", two + line(3).substr(0, 20), {1, 2}, 3, {}, 0, true},
        {"a damaged line in the middle", line(1) + "garbage\n" + line(3), {1, 2, 3}, 4, {2}, 1, true},
        {"purged files leave their numbers used", line(7), {}, 8, {}, 0, false},
    };
    for (const auto& c : cases) {
        const ManifestRepair repair = RepairManifest(c.text, c.stored);
        EXPECT_EQ(repair.nextId, c.nextId) << c.what;
        EXPECT_EQ(repair.rebuilt, c.rebuilt) << c.what;
        EXPECT_EQ(repair.damagedLines, c.damaged) << c.what;
        EXPECT_EQ(repair.rewrite, c.rewrite) << c.what;
        // Strictly rising ids mean rebuilt records are put in their place and no id appears twice.
        for (size_t i = 1; i < repair.records.size(); ++i)
            EXPECT_LT(repair.records[i - 1].id, repair.records[i].id) << c.what;
    }
}

TEST(QuarantineManifest, AStoredNameIsAnIdOnlyWhenItIsPlainDigits)
{
    uint64_t id = 0;
    EXPECT_TRUE(StoredId("12.bin", id));
    EXPECT_EQ(id, 12u);
    // A leading zero would give one id two names, zero is no id, and the last name exceeds 64 bits
    // and must not wrap round.
    for (const char* name : {"0.bin", "012.bin", ".bin", "12.bin.tmp", "1a.bin", "12.BIN", "99999999999999999999.bin"})
        EXPECT_FALSE(StoredId(name, id)) << name;
}

TEST(QuarantineManifest, PathsOfEveryNameComeBackExactlyAndEarlierLinesAreTold)
{
    QuarantineRecord record;
    record.id = 3;
    record.time = "2026-12-13 10:00:00";
    record.mode = "strict";
    record.list = "FileMonChkDir.dat";
    record.rule = u8"d:\\网站";
    record.hash = std::string(64, 'b');
    // An emoji, a lone surrogate (as WTF-8 keeps it), kana, a percent and a DEL.
    record.path = u8"d:\\网站\\win😀.asp" + std::string("\xED\xA0\x80") + u8"カナ%\x7F";
    const std::string line = FormatRecord(record);
    // Both bounds are needed, as char may be signed: a byte from 0x80 up then is negative and
    // fails the first, and where char is unsigned it fails the second.
    for (char c : line)
        ASSERT_TRUE(c == '\t' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "a line is plain ASCII";
    QuarantineRecord back;
    // FormatRecord ends its line with a newline, while ParseRecord takes the line without it.
    ASSERT_TRUE(ParseRecord(line.substr(0, line.size() - 1), back));
    EXPECT_EQ(back.path, record.path);
    EXPECT_EQ(back.rule, record.rule);
    EXPECT_FALSE(back.codePage936);

    // The earlier release wrote code page 936 bytes as they were: "d:\网站\a.asp" in GBK.
    const std::string earlier = "5\t2026-01-02 03:04:05\tstrict\tFileMonChkDir.dat\td:\\\xCD\xF8\xD5\xBE\t" +
                                std::string(64, 'c') + "\t9\td:\\\xCD\xF8\xD5\xBE\\a.asp";
    ASSERT_TRUE(ParseRecord(earlier, back));
    EXPECT_TRUE(back.codePage936);
    EXPECT_EQ(back.path, "d:\\\xCD\xF8\xD5\xBE\\a.asp") << "the bytes as they were, for the caller to convert";
    EXPECT_FALSE(ParseRecord("5\tt\tm\tl\tr\th\t9\td:\\%G1", back)) << "only hex after a percent";
}
