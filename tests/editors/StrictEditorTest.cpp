/*
 * Runs CqelFileMonConfigDlg from opening to saving or closing, with message boxes answered by
 * script and rule files inspected afterwards. Lists stored before RunDialog must appear in the
 * boxes; lists typed inside its lambda must reach the files only after the save question is
 * accepted. The dialog object outlives its window, so its members can still be read after
 * RunDialog returns, while box texts and focus must be fetched inside the lambda.
 */
#include "CqelFileMonConfigDlg.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"

namespace {
class StrictEditorTest : public EditorTest {};

const RuleFile* const kStrictFiles[] = {&kStrictMonitoredDirs, &kStrictAllowedTypes, &kStrictAllowedDirs,
                                        &kStrictAllowedDirTypes};

}

TEST_F(StrictEditorTest, OpensWithTheStoredListsAndTheFocusOnSave)
{
    StoreList(kStrictMonitoredDirs, "d:\\home\\web1\\wwwroot\r\nd:\\home\\web2");
    StoreList(kStrictAllowedTypes, "MDB\r\nLDB");
    StoreList(kStrictAllowedDirs, "d:\\home\\web1\\wwwroot\\UploadFiles");
    StoreList(kStrictAllowedDirTypes, "jpg");

    CqelFileMonConfigDlg dialog;
    int focused = 0;
    std::string dirs, types, allowedDirs, dirTypes;
    RunDialog(dialog, [&](HWND h) {
        // Read before anything is touched, so this is the focus the dialog set itself: the save
        // button, not the first edit box.
        focused = FocusedId(h);
        dirs = GetText(h, 1002);
        types = GetText(h, 1005);
        allowedDirs = GetText(h, 1004);
        dirTypes = GetText(h, 1006);
    });
    EXPECT_EQ(focused, 1007);
    EXPECT_EQ(dirs, "d:\\home\\web1\\wwwroot\r\nd:\\home\\web2\r\n");
    EXPECT_EQ(types, "MDB\r\nLDB\r\n");
    EXPECT_EQ(allowedDirs, "d:\\home\\web1\\wwwroot\\UploadFiles\r\n");
    EXPECT_EQ(dirTypes, "jpg\r\n");
}

TEST_F(StrictEditorTest, SavesTheFourListsAndLeavesTheEditBoxesAsTyped)
{
    // Holds outer blank lines, a trailing space, four breaks in a row, a repeat in capitals and a
    // non-ASCII name, so that each stage of the clean-up leaves a visible trace.
    const std::string typedDirs = "\r\n\r\n  d:\\home\\web1\\wwwroot \r\n\r\n\r\n\r\nD:\\HOME\\WEB1\\WWWROOT\r\nd:\\网站一\r\n\r\n";
    MessageBoxCatcher boxes({IDYES});
    CqelFileMonConfigDlg dialog;
    std::string shownAfterSave;
    HWND window = nullptr;
    RunDialog(dialog, [&](HWND h) {
        window = h;
        SetText(h, 1002, typedDirs);
        // The dot of ".jpg" is kept in this editor, unlike in the keyword editor, which strips
        // dots from script types.
        SetText(h, 1005, ".jpg\r\nMDB");
        SetText(h, 1004, "c:\\inetpub\\upload");   // not a monitored directory: the system drive is allowed
        SetText(h, 1006, "rar\r\n\r\nzip");
        Click(h, 1007);
        shownAfterSave = GetText(h, 1002);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    ExpectBox(boxes.Boxes()[0], kExpectAskSave, kAskYesDefault, window);
    ExpectBox(boxes.Boxes()[1], kExpectSaved, kNotice, window);
    EXPECT_EQ(StoredList(kStrictMonitoredDirs), "d:\\home\\web1\\wwwroot\r\nd:\\网站一\r\n");
    EXPECT_EQ(StoredList(kStrictAllowedTypes), ".jpg\r\nMDB\r\n");
    EXPECT_EQ(StoredList(kStrictAllowedDirs), "c:\\inetpub\\upload\r\n");
    EXPECT_EQ(StoredList(kStrictAllowedDirTypes), "rar\r\nzip\r\n");
    EXPECT_EQ(shownAfterSave, typedDirs);
    // The member holds the half-way state: outer blanks are gone and four breaks are down to one,
    // but the space after "wwwroot" and the repeated directory are still there. Both disappear
    // only on the way into the file, as the stored list above shows.
    EXPECT_EQ(dialog.m_monitoredDirs, "d:\\home\\web1\\wwwroot \r\nD:\\HOME\\WEB1\\WWWROOT\r\nd:\\网站一");
}

TEST_F(StrictEditorTest, AnEmptyDirectoryListAnsweredNoWritesNothing)
{
    // After trimming, each of these is either empty or "d:", which is two bytes and one short of
    // the shortest accepted root.
    for (const char* dirs : {"", "d:", "  \r\n\r\n \t ", "\r\n\r\nd:\r\n\r\n"}) {
        SCOPED_TRACE(dirs);
        MessageBoxCatcher boxes({IDYES, IDNO});
        CqelFileMonConfigDlg dialog;
        int focused = 0;
        HWND window = nullptr;
        RunDialog(dialog, [&](HWND h) {
            window = h;
            SetText(h, 1002, dirs);
            // A filled list that would be written if the save went on after the answer no.
            SetText(h, 1005, "MDB");
            Click(h, 1007);
            focused = FocusedId(h);
        });
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        ExpectBox(boxes.Boxes()[1], kExpectNoDirs, kAskNoDefault, window);
        EXPECT_EQ(focused, 1002);
        EXPECT_TRUE(NoneWritten(kStrictFiles));
    }
}

TEST_F(StrictEditorTest, AThreeCharacterRootPassesTheEmptinessTest)
{
    MessageBoxCatcher boxes({IDYES});
    CqelFileMonConfigDlg dialog;
    RunDialog(dialog, [&](HWND h) {
        // Three bytes just meet the minimum. The other boxes stay empty, and since only two boxes
        // appear, this editor asks nothing about them.
        SetText(h, 1002, "d:\\");
        Click(h, 1007);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, kExpectSaved);
    EXPECT_EQ(StoredList(kStrictMonitoredDirs), "d:\\\r\n");
}

TEST_F(StrictEditorTest, ClosingSavesNothingAndAsksNothing)
{
    for (const CloseWay& c : kCloseWays) {
        MessageBoxCatcher boxes;
        CqelFileMonConfigDlg dialog;
        INT_PTR result = RunDialog(dialog, [&](HWND h) {
            // Gives the dialog an unsaved change, so that closing has something to lose and
            // silence is meaningful.
            SetText(h, 1002, "d:\\web");
            c.close(h);
        });
        EXPECT_EQ(result, c.result) << c.how;
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_TRUE(NoneWritten(kStrictFiles));
    }
}

TEST_F(StrictEditorTest, TakesTheWholeTextOfALongList)
{
    // Far beyond the 30,000 characters an edit box lets the user type by default.
    std::string dirs;
    // The number makes each entry distinct, as repeats would be dropped on saving. The text comes
    // to 76,890 bytes, and its final line break is what the store writes after the last entry, so
    // the stored list must equal it exactly.
    for (int i = 0; i < 3000; ++i)
        dirs += "d:\\home\\site" + std::to_string(i) + "\\wwwroot\r\n";
    ASSERT_GT(dirs.size(), 60000u);
    MessageBoxCatcher boxes({IDYES});
    CqelFileMonConfigDlg dialog;
    RunDialog(dialog, [&](HWND h) {
        SetText(h, 1002, dirs);
        Click(h, 1007);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, kExpectSaved);
    EXPECT_EQ(StoredList(kStrictMonitoredDirs), dirs);
}
