// Loading and saving through the real files of C:\OrviFileMon\config, with the message boxes
// shown for real and answered in-process.
#include "RuleList.h"
#include "AfxMessageBox.h"
#include "DriveDevices.h"
#include "MessageBoxCatcher.h"
#include "RuleListCodec.h"
#include "RuleRecord.h"
#include "RuleStoreTexts.h"
#include "Scrambling.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {
// The whole folder is deleted before and after each test here, so nothing worth keeping may live
// in it.
const std::string kConfig = "C:\\OrviFileMon\\config";
const std::string kList = kConfig + "\\FileMonChkDir.dat";

// Reads the records as they lie on disk, without turning device names back into drive letters as
// LoadRuleList can.
std::vector<CString> StoredEntries(const std::string& path, int width)
{
    return ParseRecords(Unscrambled(ReadBytes(path)), width);
}

// Passes the value twice so that it serves both the system drive text, which takes two arguments,
// and the format text, which takes one; a surplus argument is ignored.
CString Formatted(const char* format, const char* value)
{
    CString text;
    text.Format(format, value, value);
    return text;
}

class RuleListTest : public ::testing::Test {
protected:
    // Removing the folder first clears what an aborted run may have left behind.
    void SetUp() override { RemoveTree(kConfig); MakeFolders(kConfig); }
    void TearDown() override { RemoveTree(kConfig); }

    // Tests that save repeatedly call Clear() between cases, so that a count of one belongs to the
    // latest save.
    MessageBoxCatcher boxes;
};
}

TEST_F(RuleListTest, SavesTidiedRecordsAndLoadsThemBack)
{
    // The arguments after the path are the directory check, the record width and the use of device
    // names; here the check is on and device names are off.
    EXPECT_EQ(SaveRuleList(kList.c_str(), 1, 200, 0, "d:\\web\r\n\r\n  D:\\WEB  \r\ne:\\site"), 1);
    EXPECT_EQ(ReadBytes(kList).size(), 400u);
    CString text;
    EXPECT_EQ(LoadRuleList(kList.c_str(), 200, 0, &text), 1);
    EXPECT_EQ(text, "d:\\web\r\ne:\\site\r\n");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RuleListTest, DirectoriesAreStoredInDeviceFormOfTheRealVolume)
{
    // The device name differs between machines, so it is asked of the running system instead of
    // being written into the test.
    const std::string device = DeviceOfDrive('d');
    ASSERT_FALSE(device.empty());

    // Both spellings lead to the same device path, so one record is stored, with the capitals of
    // the first.
    EXPECT_EQ(SaveRuleList(kStrictMonitoredDirs, "d:\\home\\web1\\wwwroot\r\nD:\\Home\\Web1\\WWWroot"), 1);
    std::vector<CString> stored = StoredEntries(kStrictMonitoredDirs.path, 200);
    ASSERT_EQ(stored.size(), 1u);
    // The device name ends in a backslash, so the rest of the path follows it directly.
    EXPECT_EQ(stored[0].Bytes(), device + "home\\web1\\wwwroot");

    CString text;
    EXPECT_EQ(LoadRuleList(kStrictMonitoredDirs, &text), 1);
    EXPECT_EQ(text, "d:\\home\\web1\\wwwroot\r\n");
    // Without device names the stored form is shown as it is.
    EXPECT_EQ(LoadRuleList(kStrictMonitoredDirs.path, 200, 0, &text), 1);
    EXPECT_EQ(text.Bytes(), device + "home\\web1\\wwwroot\r\n");
}

TEST_F(RuleListTest, EmptyListsAreTheOneSpaceFile)
{
    for (const char* text : {"", "  \r\n\t\r\n"}) {
        // Old content in the file proves that an empty list is really written and not skipped.
        WriteBytes(kList, "old");
        EXPECT_EQ(SaveRuleList(kList.c_str(), 1, 200, 1, text), 1);
        EXPECT_EQ(ReadBytes(kList), " ");
        // Loading must replace the caller's text even when the list has no entries.
        CString loaded("stale");
        EXPECT_EQ(LoadRuleList(kList.c_str(), 200, 1, &loaded), 1);
        EXPECT_EQ(loaded, "");
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RuleListTest, RefusedDirectoriesShowWhyAndLeaveTheFileAlone)
{
    struct Case { const char* text; CString message; };
    const Case cases[] = {
        {"d:\\ok\r\nc:\\inetpub\\wwwroot", Formatted(kTextOnSystemDrive, "c:\\")},
        {"C:\\web", Formatted(kTextOnSystemDrive, "C:\\")},
        {"d:web", Formatted(kTextBadDirectoryFormat, "d:web")},
        {"web", Formatted(kTextBadDirectoryFormat, "web")},
        {"\\\\server\\share\\web", Formatted(kTextBadDirectoryFormat, "\\\\server\\share\\web")},
    };
    for (const Case& c : cases) {
        // Each case starts from known content, so the comparison at the end shows that a refused
        // save wrote nothing.
        WriteBytes(kList, "previous");
        boxes.Clear();
        EXPECT_EQ(SaveRuleList(kList.c_str(), 1, 200, 1, c.text), 0) << c.text;
        // This must stop the test on failure, because the next lines index the first box.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.text;
        EXPECT_EQ(boxes.Boxes()[0].text, c.message.Bytes()) << c.text;
        EXPECT_EQ(boxes.Boxes()[0].style, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        EXPECT_STREQ(boxes.Boxes()[0].caption.c_str(), AfxGetAppName());
        EXPECT_EQ(ReadBytes(kList), "previous") << c.text;
    }
    // Without the directory check the same entries are stored as typed; d:\ is a directory.
    EXPECT_EQ(SaveRuleList(kList.c_str(), 0, 200, 0, "web"), 1);
    EXPECT_EQ(SaveRuleList(kList.c_str(), 1, 200, 0, "d:\\"), 1);
    // The one box is left over from the last refused case, so neither of the two saves above has
    // added another.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(RuleListTest, RefusedPathsAreIgnoredSilently)
{
    // The name alone has 260 characters, so the full path exceeds MAX_PATH.
    std::string tooLong = kConfig + "\\" + std::string(260, 'x');
    CString text("untouched");
    // The cast gives the list one element type; a bare nullptr beside const char* would not
    // compile here.
    for (const char* path : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) {
        EXPECT_EQ(SaveRuleList(path, 0, 200, 0, "web"), 0);
        EXPECT_EQ(LoadRuleList(path, 200, 0, &text), 0);
    }
    // A refused path returns 0 and leaves the text alone, whereas a missing file returns 1 and
    // empties it.
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RuleListTest, AListOfTenMebibytesIsRefusedWithAMessage)
{
    WriteBytes(kList, "previous");
    // The limit itself is already refused; the longest text accepted is one byte shorter.
    CString huge(std::string(kMaxListTextLength, 'a'));
    EXPECT_EQ(SaveRuleList(kList.c_str(), 0, 200, 0, huge), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    CString expected;
    expected.Format(kTextListTooLarge, kList.c_str());
    EXPECT_EQ(boxes.Boxes()[0].text, expected.Bytes());
    EXPECT_EQ(ReadBytes(kList), "previous");

    // One byte less is saved (one entry of that many letters is too long, so: the empty file).
    EXPECT_EQ(SaveRuleList(kList.c_str(), 0, 200, 0, CString(std::string(kMaxListTextLength - 1, 'a'))), 1);
    EXPECT_EQ(ReadBytes(kList), " ");
}

TEST_F(RuleListTest, AListTooLongToBeReadBackIsRefused)
{
    // 5,243 records of 200 bytes make 1,048,600 bytes, 32,768 of 32 exactly 1 MiB: neither reads back.
    struct Case { int width; int entries; bool saved; };
    // 5,242 records of 200 bytes make 1,048,400 bytes and 32,767 of 32 make 1,048,544, both just
    // below the 1,048,576 at which reading fails.
    const Case cases[] = {{200, 5242, true}, {200, 5243, false}, {32, 32767, true}, {32, 32768, false}};
    for (const Case& c : cases) {
        std::string text;
        // Numbered entries are all different, so removing duplicates does not lower the count.
        for (int i = 0; i < c.entries; ++i)
            text += "e" + std::to_string(i) + "\r\n";
        WriteBytes(kList, "previous");
        boxes.Clear();
        EXPECT_EQ(SaveRuleList(kList.c_str(), 0, c.width, 0, CString(text)), c.saved ? 1 : 0) << c.entries;
        if (c.saved) {
            EXPECT_TRUE(boxes.Boxes().empty());
            CString loaded;
            EXPECT_EQ(LoadRuleList(kList.c_str(), c.width, 0, &loaded), 1);
            // The text was built with CR LF after each entry, exactly as loading returns it, so
            // the two can be compared directly.
            EXPECT_EQ(loaded.Bytes(), text) << "every entry reads back";
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.entries;
        CString expected;
        // The message names the largest number of entries that fits, which in both refused cases
        // is one less than was tried.
        expected.Format(kTextTooManyEntries, kList.c_str(), c.entries - 1);
        EXPECT_EQ(boxes.Boxes()[0].text, expected.Bytes());
        EXPECT_EQ(ReadBytes(kList), "previous");
        EXPECT_EQ(CountFiles(kConfig, "*.tmp"), 0);
    }
}

TEST_F(RuleListTest, AFailedWriteIsReportedAndTheOldFileKept)
{
    // Without its folder the file cannot be created, which makes the write fail.
    RemoveTree(kConfig);
    EXPECT_EQ(SaveRuleList(kList.c_str(), 0, 200, 0, "web"), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    CString expected;
    expected.Format(kTextSaveFailed, kList.c_str());
    EXPECT_EQ(boxes.Boxes()[0].text, expected.Bytes());
    EXPECT_EQ(boxes.Boxes()[0].style, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));

    // A list the filter holds open for longer than the retries: reported, old list whole.
    MakeFolders(kConfig);
    ASSERT_EQ(SaveRuleList(kList.c_str(), 0, 200, 0, "old.asp"), 1);
    // The bytes are taken before the handle is opened, to compare with what remains after the
    // failed save.
    std::string before = ReadBytes(kList);
    // Sharing for reading without FILE_SHARE_DELETE is what blocks the replacement.
    HANDLE filter = CreateFileA(kList.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(filter, INVALID_HANDLE_VALUE);
    boxes.Clear();
    EXPECT_EQ(SaveRuleList(kList.c_str(), 0, 200, 0, "new.asp"), 0);
    // Closed before the checks, since an open handle would also keep TearDown from removing the
    // folder.
    CloseHandle(filter);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(ReadBytes(kList), before);
    EXPECT_EQ(CountFiles(kConfig, "*.tmp"), 0);
}

TEST_F(RuleListTest, DamagedOrUnreadableFilesLoadWhatCanBeRead)
{
    std::string good, broken;
    AppendRecord("kept.asp", 200, good);
    AppendRecord("lost.asp", 200, broken);
    // Offset 197 is the TAB that starts the terminator, so this record is skipped and the next one
    // is still found.
    broken[197] = ' ';

    struct Case { const char* name; std::string bytes; const char* expected; };
    // A file of exactly one mebibyte is too large to read. Loading still reports 1 and shows an
    // empty list.
    const Case cases[] = {
        {"damaged record and fragment", Scrambled(broken + good + "frag"), "kept.asp\r\n"},
        {"zero bytes", "", ""},
        {"exactly one mebibyte", std::string(1048576, 'x'), ""},
    };
    for (const Case& c : cases) {
        WriteBytes(kList, c.bytes);
        CString text("stale");
        EXPECT_EQ(LoadRuleList(kList.c_str(), 200, 0, &text), 1) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
    // A list that has never been saved counts as empty and not as an error.
    DeleteFileA(kList.c_str());
    CString text("stale");
    EXPECT_EQ(LoadRuleList(kList.c_str(), 200, 0, &text), 1);
    EXPECT_EQ(text, "");
}
