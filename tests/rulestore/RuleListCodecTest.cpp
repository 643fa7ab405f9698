/*
 * Checks the conversion between the text of an edit box, one entry per line, and the scrambled
 * fixed-width records of a rule file. Encoding trims, splits, drops duplicates and overlong
 * entries and can swap drive letters for device names; decoding reverses the scrambling and the
 * swap. Most tests go through both directions, while some unscramble and parse the records to see
 * the stored form. The last test covers the separate check that monitored directories must pass.
 */
#include "RuleListCodec.h"
#include "RuleRecord.h"
#include "RuleStoreTexts.h"
#include "Scrambling.h"

#include <gtest/gtest.h>

namespace {
// Encodes and decodes with the same width. With a drive table, the way back uses a DeviceLetters
// built from that same table, so both directions agree on the letters.
CString RoundTrip(const CString& text, int width, const DriveDeviceTable* drives = nullptr)
{
    if (!drives)
        return DecodeRuleList(EncodeRuleList(text, width, nullptr), width, nullptr);
    DeviceLetters volumes(*drives);
    return DecodeRuleList(EncodeRuleList(text, width, drives), width, &volumes);
}
}

TEST(RuleListCodecTest, TidiesSplitsAndDeduplicates)
{
    CString text("d:\\web\r\n\r\n   D:\\WEB   \r\ne:\\site");
    std::string content = EncodeRuleList(text, 200, nullptr);
    // Two entries survive out of four lines, at 200 bytes each; the blank line and the padded
    // D:\WEB leave no record.
    ASSERT_EQ(content.size(), 400u);
    std::vector<CString> entries = ParseRecords(Unscrambled(content), 200);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "d:\\web");
    EXPECT_EQ(entries[1], "e:\\site");
    // Each loaded line ends in CR LF, the last one too, although the typed text had no final line
    // break.
    EXPECT_EQ(DecodeRuleList(content, 200, nullptr), "d:\\web\r\ne:\\site\r\n");
}

TEST(RuleListCodecTest, AnySeparatorRunSplitsLines)
{
    // The texts mix CR, LF and both orders of the pair, and empty lines between separators must
    // not become entries.
    for (const char* text : {"a\nb\nc", "a\rb\rc", "a\r\n\r\nb\n\rc\r\n", "\n\na\n\n\nb\rc"})
        EXPECT_EQ(RoundTrip(text, 32), "a\r\nb\r\nc\r\n") << text;
}

TEST(RuleListCodecTest, ListWithoutEntriesIsTheOneSpaceFile)
{
    // The single space is stored unscrambled. It is shorter than a record, so loading it gives no
    // entries.
    EXPECT_EQ(EncodeRuleList(" \r\n\t \r\n\r\n", 200, nullptr), " ");
    EXPECT_EQ(DecodeRuleList(" ", 200, nullptr), "");
    EXPECT_EQ(DecodeRuleList("", 32, nullptr), "");
}

TEST(RuleListCodecTest, EntryLengthLimitsFollowTheRecordWidth)
{
    struct Case { int width; int length; bool kept; };
    // Four bytes of each record go to the zero byte and the three-byte terminator. An entry one
    // byte over is dropped, not cut, so the list comes back empty.
    for (const Case& c : {Case{200, 196, true}, Case{200, 197, false}, Case{32, 28, true}, Case{32, 29, false}}) {
        CString entry(std::string(static_cast<size_t>(c.length), 'k'));
        EXPECT_EQ(RoundTrip(entry, c.width), c.kept ? entry + "\r\n" : CString()) << c.width << "/" << c.length;
    }
}

TEST(RuleListCodecTest, DuplicatesDifferingInAsciiCaseKeepTheFirstAsTyped)
{
    // Later spellings are dropped and the first keeps its own capitals.
    EXPECT_EQ(RoundTrip("Web.ASP\r\nweb.asp\r\nWEB.asp\r\nother", 200), "Web.ASP\r\nother\r\n");
    // Two different Chinese characters whose trail bytes differ only like 'A' and 'a' both stay.
    EXPECT_EQ(RoundTrip("\x81\x41\r\n\x81\x61", 200), "\x81\x41\r\n\x81\x61\r\n");
}

TEST(RuleListCodecTest, DeviceFormOnSaveAndDriveFormOnLoad)
{
    const DriveDeviceTable drives = {{'d', "\\Device\\HarddiskVolume2\\"}};
    // Both d: lines become the same device path apart from case, so one record remains. Drive a:
    // is not in the table and stays as typed.
    std::string content = EncodeRuleList("D:\\Web\r\nd:\\web\r\na:\\x", 200, &drives);
    std::vector<CString> stored = ParseRecords(Unscrambled(content), 200);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], "\\Device\\HarddiskVolume2\\Web");
    EXPECT_EQ(stored[1], "a:\\x");
    DeviceLetters volumes(drives);
    // The letter comes back from the table in lower case, while the rest of the path keeps its
    // capitals: D:\Web returns as d:\Web.
    EXPECT_EQ(DecodeRuleList(content, 200, &volumes), "d:\\Web\r\na:\\x\r\n");
}

TEST(RuleListCodecTest, EntryOutgrowingItsRecordInDeviceFormIsDropped)
{
    // The device name has 24 bytes and takes the place of the 3 bytes of "d:\", so each entry
    // grows by 21 before the limit of 196 applies.
    const DriveDeviceTable drives = {{'d', "\\Device\\HarddiskVolume2\\"}};
    CString tooLong = CString("d:\\") + CString(std::string(190, 'p'));   // 193 bytes typed, 214 stored
    CString fits = CString("d:\\") + CString(std::string(172, 'q'));     // 175 typed, 196 stored
    EXPECT_EQ(RoundTrip(tooLong + "\r\n" + fits, 200, &drives), fits + "\r\n");

    // Whoever must not lose an entry silently learns which ones were left out, as typed.
    const CString typedTooLong(std::string(197, 't'));
    std::string content;
    std::vector<std::string> left;
    // Entries are reported in typing order and trimmed, but in drive form: the two leading spaces
    // are gone and d: is still there.
    EncodeRuleList("  " + tooLong + " \r\n" + fits + "\r\n" + typedTooLong, 200, &drives, content, &left);
    EXPECT_EQ(left, (std::vector<std::string>{tooLong.Bytes(), typedTooLong.Bytes()}));
}

TEST(RuleListCodecTest, DamagedFilesLoadWhatCanBeRead)
{
    std::string a, b;
    AppendRecord("first", 200, a);
    AppendRecord("second", 200, b);
    std::string broken = a;
    // Offsets 197 to 199 hold TAB, CR and LF; overwriting the CR makes the record invalid.
    broken[198] = 'X';
    std::string halfCharacter;
    AppendRecord("web\xB0", 200, halfCharacter);   // ends in a lone lead byte

    // A null expected marks the row whose result is 197 letters long and is built in the loop.
    // That entry exceeds the 196 allowed on saving but still loads.
    struct Case { const char* name; std::string plain; const char* expected; };
    const Case cases[] = {
        {"two good records", a + b, "first\r\nsecond\r\n"},
        {"broken terminator", broken + b, "second\r\n"},
        {"trailing fragment", a + b + std::string(150, 'f'), "first\r\nsecond\r\n"},
        {"shorter than a record", std::string(199, 'f'), ""},
        {"no zero byte", std::string(197, 'z') + "\t\r\n", nullptr},
        {"half a double-byte character", halfCharacter, "web\xB0\r\n"},
        {"duplicate in other case", a + Unscrambled(Scrambled(std::string("FIRST\0", 6) + std::string(191, ' ') + "\t\r\n")), "first\r\n"},
        {"all zero", std::string(400, '\0'), ""},
    };
    for (const Case& c : cases) {
        CString text = DecodeRuleList(Scrambled(c.plain), 200, nullptr);
        if (c.expected)
            EXPECT_EQ(text, c.expected) << c.name;
        else
            EXPECT_EQ(text, CString(std::string(197, 'z')) + "\r\n") << c.name;
    }
}

TEST(RuleListCodecTest, MonitoredDirectoriesMustBeFullPathsOffTheSystemDrive)
{
    // shown is the part of the input quoted in the message: the drive root as typed for a system
    // drive, the trimmed entry for a bad format.
    struct Case { const char* text; DirectoryVerdict verdict; const char* shown; };
    // The first offending entry decides, so "d web" is reported before the c: line after it. A
    // system drive is also found behind a semicolon in the middle of a line.
    const Case cases[] = {
        {"d:\\web\r\ne:\\site", DirectoryVerdict::Accepted, nullptr},
        {"d:\\", DirectoryVerdict::Accepted, nullptr},
        {"  \r\n\r\nd:\\web  ", DirectoryVerdict::Accepted, nullptr},
        {"d:\\web\r\nc:\\inetpub\\wwwroot", DirectoryVerdict::OnSystemDrive, "c:\\"},
        {"C:\\web", DirectoryVerdict::OnSystemDrive, "C:\\"},
        {"d:\\x;c:\\y;C:\\z", DirectoryVerdict::OnSystemDrive, "c:\\"},
        {"d:web", DirectoryVerdict::BadFormat, "d:web"},
        {"web", DirectoryVerdict::BadFormat, "web"},
        {"d:", DirectoryVerdict::BadFormat, "d:"},
        {"\\\\server\\share", DirectoryVerdict::BadFormat, "\\\\server\\share"},
        {"  d web  \r\nc:\\x", DirectoryVerdict::BadFormat, "d web"},
    };
    for (const Case& c : cases) {
        // The system root is passed in, so the result does not depend on where Windows is
        // installed.
        DirectoryCheck check = CheckMonitoredDirectories(c.text, "C:\\");
        EXPECT_EQ(check.verdict, c.verdict) << c.text;
        // Stays empty for accepted lists, which therefore must come back without a message.
        CString expected;
        if (c.verdict == DirectoryVerdict::OnSystemDrive)
            expected.Format(kTextOnSystemDrive, c.shown, c.shown);
        else if (c.verdict == DirectoryVerdict::BadFormat)
            expected.Format(kTextBadDirectoryFormat, c.shown);
        EXPECT_EQ(check.message, expected) << c.text;
    }
}
