// What the filter makes of the bytes of one rule list file.
#include "RuleListCodec.h"
#include "RuleLists.h"
#include "RuleRecord.h"
#include "Scrambling.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;   // as stored, as shown

// Volume 9 is left out on purpose for the case where no drive matches and the device form is shown
// as it is.
const DriveDeviceTable kDrives = {{'d', "\\Device\\HarddiskVolume7\\"}, {'e', "\\Device\\HarddiskVolume17\\"}};

std::string Encode(const char* text, int width) { return EncodeRuleList(CString(text), width, nullptr); }

// Takes the content by value, so the caller's string stays intact.
std::string WithByteFlipped(std::string content, size_t at)
{
    content[at] = static_cast<char>(content[at] ^ 0x55);
    return content;
}

// The file is held by reference, because the test compares its address with the one in the report.
struct Case {
    const char* what;
    const RuleFile& file;
    std::string content;
    ListState state;
    Entries entries;
    int damaged;
};

Entries Seen(const ff::ListReport& report)
{
    Entries seen;
    for (const ff::LoadedEntry& entry : report.entries)
        seen.emplace_back(entry.rule.Bytes(), entry.shown.Bytes());
    return seen;
}

} // namespace

TEST(RuleLists, EachFileIsReadAsTheFilterUsesItAndShownInDriveForm)
{
    std::string spacesOnly;
    // Builds the record directly, and its table row scrambles it, giving a well-formed record
    // whose text is only spaces.
    AppendRecord(CString("   "), 200, spacesOnly);
    // Offset 32 + 31 is the last byte of the second 32-byte record, so "php" is lost while its
    // neighbours load. The three bytes "xyz" after two whole records count as one damaged record.
    // The repeated entry comes from lists encoded separately and joined, so it is in the file
    // whatever the encoder does with repeats.
    const Case cases[] = {
        {"the one-space file is the empty list", kStrictMonitoredDirs, " ", ListState::Empty, {}, 0},
        {"device form kept as the rule, drive form shown", kStrictMonitoredDirs,
         Encode("\\Device\\HarddiskVolume7\\home\\web1\r\n\\Device\\HarddiskVolume17\\x\r\n\\Device\\HarddiskVolume9\\y", 200),
         ListState::Loaded,
         {{"\\Device\\HarddiskVolume7\\home\\web1", "d:\\home\\web1"},
          {"\\Device\\HarddiskVolume17\\x", "e:\\x"},
          {"\\Device\\HarddiskVolume9\\y", "\\Device\\HarddiskVolume9\\y"}},
         0},
        {"a list without device names is shown as stored", kStrictAllowedTypes, Encode("\\Device\\HarddiskVolume7\\", 32),
         ListState::Loaded, {{"\\Device\\HarddiskVolume7\\", "\\Device\\HarddiskVolume7\\"}}, 0},
        {"a record with a broken terminator is skipped and counted", kStrictAllowedTypes,
         WithByteFlipped(Encode("asp\r\nphp\r\njsp", 32), 32 + 31), ListState::Loaded, {{"asp", "asp"}, {"jsp", "jsp"}}, 1},
        {"a trailing fragment is counted", kScanKeywords, Encode("eval(\r\nexecute(", 200) + "xyz", ListState::Loaded,
         {{"eval(", "eval("}, {"execute(", "execute("}}, 1},
        {"a short file other than one space is damaged", kScanKeywords, "ab", ListState::Empty, {}, 1},
        {"a record of spaces only is damaged", kScanKeywords, Scrambled(spacesOnly), ListState::Empty, {}, 1},
        {"an entry twice, in another ASCII case, is loaded once", kScanScriptTypes,
         Encode("ASP", 200) + Encode("asp", 200) + Encode("网站", 200), ListState::Loaded, {{"ASP", "ASP"}, {"网站", "网站"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ff::ListReport report = ff::ExamineRuleList(c.file, c.content, kDrives);
        EXPECT_EQ(report.file, &c.file);
        // Empty means that no entry was loaded, not that the file was sound: "ab" gives Empty
        // together with one damaged record, so state and count are checked separately.
        EXPECT_EQ(report.state, c.state);
        EXPECT_EQ(Seen(report), c.entries);
        EXPECT_EQ(report.damagedRecords, c.damaged);
    }
}
