// What `check` says of rule files, from their bytes: a small fixture per fault.
#include "RuleChecks.h"
#include "RuleListCodec.h"
#include "RuleRecord.h"
#include "RuleChecksTexts.h"
#include "Scramble.h"
#include "ScrambleKey.h"

#include <gtest/gtest.h>

using policy::ListId;
using rules::Finding;
using rules::Severity;

namespace {

// Works on its own copy and keeps the length, so a byte changed at an offset of the plain records
// is still that byte once the list is unscrambled with the same key.
std::string Scrambled(std::string plain, const char* key = kRuleScrambleKey)
{
    ScrambleBuffer(key, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());
    return plain;
}

// Records of one width stand back to back, so record n starts at n * width: two keywords at width
// 200 make 400 bytes, the second from offset 200.
std::string Records(const std::vector<std::string>& entries, int width)
{
    std::string plain;
    for (const std::string& entry : entries)
        AppendRecord(entry.data(), entry.size(), width, plain);
    return plain;
}

// Holds a whole set of rule lists for one check. Every list starts out empty, so a test sets just
// the lists it is about. Set and State return the object itself and can be chained.
class Lists {
public:
    Lists()
    {
        // The index is both the ListId and the place in kAllRuleFiles; Set, State and Said rely on
        // the two orders being the same.
        for (int i = 0; i < policy::kListCount; ++i) {
            m_lists[static_cast<size_t>(i)].file = kAllRuleFiles[i];
            m_lists[static_cast<size_t>(i)].state = ListState::Empty;
            m_lists[static_cast<size_t>(i)].raw = " ";
        }
    }
    // A list read from these plain records; shown as given (already in drive form).
    Lists& Set(ListId id, const std::vector<std::string>& entries, std::string raw = "")
    {
        rules::ListToCheck& list = m_lists[static_cast<size_t>(id)];
        // Bytes given as raw win over the entries. That is how a test puts in a damaged file;
        // otherwise the entries are packed at the width of this list's file and scrambled.
        list.raw = raw.empty() ? Scrambled(Records(entries, list.file->recordWidth)) : raw;
        // State and stored entries come from the decoder, not from the test, so damaged bytes
        // reach the check in the form the decoder gives them.
        DecodedRuleList decoded = DecodeRuleEntries(list.raw, list.file->recordWidth);
        list.state = decoded.state;
        list.stored = decoded.entries;
        // With no entries given, as for damaged bytes, the decoded ones are also what is shown.
        list.shown = entries.empty() ? decoded.entries : entries;
        return *this;
    }
    // For a file that gave no bytes: raw is cleared along with setting the state. Stored and shown
    // entries are not touched, so call it on a list that was not Set before.
    Lists& State(ListId id, ListState state)
    {
        m_lists[static_cast<size_t>(id)].state = state;
        m_lists[static_cast<size_t>(id)].raw.clear();
        return *this;
    }
    std::vector<Finding> Check() const
    {
        // The system drive is C: and volumes 2 and 5 exist. An entry on volume 5 therefore gets
        // the text about a missing letter, one on volume 9 the text about a missing volume.
        rules::VolumeFacts volumes{"C:\\", {"\\Device\\HarddiskVolume2\\", "\\Device\\HarddiskVolume5\\"}};
        return rules::CheckRuleFiles(m_lists, volumes);
    }

private:
    std::array<rules::ListToCheck, policy::kListCount> m_lists;
};

// "E FileMonChkDir.dat <message>" for each finding.
std::vector<std::string> Said(const std::vector<Finding>& findings)
{
    // Findings keep the order of the check, so comparing with a list of expected lines tests the
    // order too.
    std::vector<std::string> said;
    for (const Finding& f : findings)
        said.push_back(std::string(f.severity == Severity::Error ? "E " : "W ") + kAllRuleFiles[f.list]->name + " " + f.message);
    return said;
}

// Fills a message text that takes a string, a number, or the string and then the number. An empty
// string is left out of the arguments, so that a format with only a number gets b first. A format
// that uses fewer arguments ignores the rest.
std::string Text(const char* format, const std::string& a = "", int b = 0)
{
    char buffer[512];
    if (a.empty())
        std::snprintf(buffer, sizeof(buffer), format, b);
    else
        std::snprintf(buffer, sizeof(buffer), format, a.c_str(), b);
    return buffer;
}

} // namespace

TEST(RuleChecks, AGoodRuleSetSaysNothing)
{
    // The allowed directory lies inside the monitored one, and both keywords have a run of at
    // least four characters between stars; otherwise these lists would draw warnings.
    Lists lists;
    lists.Set(ListId::StrictMonitoredDirs, {"d:\\web"})
        .Set(ListId::StrictAllowedTypes, {"mdb", ".jpg"})
        .Set(ListId::StrictAllowedDirs, {"d:\\web\\upload"})
        .Set(ListId::ScanMonitoredDirs, {"d:\\web"})
        .Set(ListId::ScanScriptTypes, {"asp", "php"})
        .Set(ListId::ScanKeywords, {"eval($_post", "*fsockopen*(*udp://*)*"})
        .Set(ListId::RegularBlockedParts, {".asp;"});
    EXPECT_EQ(Said(lists.Check()), std::vector<std::string>{});
}

TEST(RuleChecks, DamagedFilesAreErrors)
{
    const ListId kw = ListId::ScanKeywords;
    const std::string name = " FileMonScanKeyWord.dat ";
    // Two records of 200 bytes. The faults below are made in plain bytes, before scrambling, and
    // the three single-record faults are all in the first record, hence the 1 in their messages.
    std::string plain = Records({"eval($_post", "assert($_post"}, 200);
    std::string brokenTerminator = plain;
    // Offset 199 is the last byte of the first record and belongs to its terminator.
    brokenTerminator[199] = 'x';
    std::string noZero = Records({"eval($_post"}, 200);
    // Fills offsets 0 to 196 and leaves the last three bytes alone, so the terminator is still
    // whole and the missing zero byte is the only fault.
    noZero.replace(0, 197, std::string(197, 'a'));
    std::string emptyEntry = Records({"x"}, 200);
    // A zero at offset 0 ends the text before it begins.
    emptyEntry[0] = '\0';

    char badLength[256];
    // 400 bytes of records and the 3 of "abc" make 403, and 403 % 200 leaves 3.
    std::snprintf(badLength, sizeof(badLength), rules::kTextBadLength, 403, 200, 3);
    struct Case { const char* what; std::string raw; std::string said; };
    const Case cases[] = {
        {"a fragment at the end", Scrambled(plain + "abc"), "E" + name + badLength},
        {"another key", Scrambled(plain, "another key, twenty!"), "E" + name + rules::kTextOtherKey},
        {"a broken terminator", Scrambled(brokenTerminator), "E" + name + Text(rules::kTextBrokenTerminator, "", 1)},
        {"no zero byte", Scrambled(noZero), "E" + name + Text(rules::kTextNoZeroByte, "", 1)},
        {"an empty record", Scrambled(emptyEntry), "E" + name + Text(rules::kTextEmptyRecord, "", 1)},
    };
    // Damage has to be the first finding. Its text is compared only as far as the expected text
    // goes, so more words or more findings may follow.
    for (const Case& c : cases) {
        Lists lists;
        lists.Set(ListId::ScanMonitoredDirs, {"d:\\web"}).Set(kw, {}, c.raw);
        const std::vector<std::string> said = Said(lists.Check());
        ASSERT_FALSE(said.empty()) << c.what;
        EXPECT_EQ(said[0].substr(0, c.said.size()), c.said) << c.what;
        EXPECT_EQ(lists.Check()[0].severity, Severity::Error) << c.what;
    }
}

TEST(RuleChecks, RulesThatCannotWorkOrReachTooFarAreNamed)
{
    Lists lists;
    lists.Set(ListId::StrictMonitoredDirs, {"d:\\web", "C:\\inetpub", "web", "\\Device\\HarddiskVolume5\\x",
                                           "\\Device\\HarddiskVolume9\\y"})
        .Set(ListId::StrictAllowedTypes, {".ASP", "mdb"})
        .Set(ListId::StrictAllowedDirs, {"d:\\web\\upload", "e:\\elsewhere"})
        .Set(ListId::RegularBlockedParts, {".as", ".asp;"})
        .Set(ListId::ScanKeywords, {"***", "a*b*c", "eval($_post", "Eval($_POST"});
    const std::vector<std::string> said = Said(lists.Check());
    // The order is not that of the entries: the duplicate, fourth in its list, is named before
    // "***", which is first. Case does not count for duplicates or script types. The allowed
    // directory outside the monitored ones comes last.
    const std::vector<std::string> expected = {
        "E FileMonChkDir.dat " + Text(rules::kTextOnSystemDrive, "C:\\inetpub"),
        "E FileMonChkDir.dat " + Text(rules::kTextNotAFullPath, "web"),
        "W FileMonChkDir.dat " + Text(rules::kTextVolumeWithoutLetter, "\\Device\\HarddiskVolume5\\x"),
        "W FileMonChkDir.dat " + Text(rules::kTextNoSuchVolume, "\\Device\\HarddiskVolume9\\y"),
        "W FileMonChkExFile.dat " + Text(rules::kTextScriptTypeAllowed, ".ASP"),
        "W FileMonBlockFileChkFile2.dat " + Text(rules::kTextNameRunTooShort, ".as", 4),
        "W FileMonScanKeyWord.dat " + Text(rules::kTextDuplicate, "Eval($_POST"),
        "W FileMonScanKeyWord.dat " + Text(rules::kTextKeywordOnlyStars, "***"),
        "W FileMonScanKeyWord.dat " + Text(rules::kTextKeywordTooShort, "a*b*c", 4),
        "W FileMonChkExDir.dat " + std::string("白名单目录“e:\\elsewhere”不在 FileMonChkDir.dat 的任何监控目录之内，不起作用"),
    };
    EXPECT_EQ(said, expected);
}

TEST(RuleChecks, AMissingFileIsAWarningAndAnUnreadableOneAnError)
{
    Lists lists;
    lists.State(ListId::StrictMonitoredDirs, ListState::Missing).State(ListId::ScanKeywords, ListState::Unreadable);
    const std::vector<Finding> findings = lists.Check();
    // Exactly two findings: the lists left empty add none, and the count is asserted before the
    // findings are indexed.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].severity, Severity::Warning);
    EXPECT_EQ(findings[1].severity, Severity::Error);
}
