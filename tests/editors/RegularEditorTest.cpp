/*
 * Exercises CBlockFileConfigDlg, whose four boxes hold monitored directories, blocked names,
 * blocked name parts and allowed directories. The tests either store lists first and read the
 * boxes on opening, or type lists, click button 1007 and compare the message boxes, the focus and
 * the files. Window contents are copied out inside the RunDialog lambda, and the checks follow
 * once it has returned.
 */
#include "CBlockFileConfigDlg.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "RuleStoreTexts.h"

namespace {
class RegularEditorTest : public EditorTest {};

const RuleFile* const kRegularFiles[] = {&kRegularMonitoredDirs, &kRegularBlockedNames, &kRegularBlockedParts,
                                         &kRegularAllowedDirs};


struct Lists {
    const char* dirs;
    const char* names;
    const char* parts;
    const char* allowed;
};

// Control numbers belong to one dialog: 1032 is the box for name parts here, but the directory box
// in the keyword editor.
void Type(HWND h, const Lists& lists)
{
    SetText(h, 1024, lists.dirs);
    SetText(h, 1025, lists.names);
    SetText(h, 1032, lists.parts);
    SetText(h, 1026, lists.allowed);
}
}

TEST_F(RegularEditorTest, OpensWithTheStoredLists)
{
    StoreList(kRegularMonitoredDirs, "d:\\web");
    StoreList(kRegularBlockedNames, "global.asa");
    StoreList(kRegularBlockedParts, ".asp;");
    StoreList(kRegularAllowedDirs, "e:\\upload");
    CBlockFileConfigDlg dialog;
    std::string texts[4];
    int focused = 0;
    RunDialog(dialog, [&](HWND h) {
        focused = FocusedId(h);
        texts[0] = GetText(h, 1024);
        texts[1] = GetText(h, 1025);
        texts[2] = GetText(h, 1032);
        texts[3] = GetText(h, 1026);
    });
    EXPECT_EQ(focused, 1007);
    EXPECT_EQ(texts[0], "d:\\web\r\n");
    EXPECT_EQ(texts[1], "global.asa\r\n");
    EXPECT_EQ(texts[2], ".asp;\r\n");
    EXPECT_EQ(texts[3], "e:\\upload\r\n");
    // The name has to be the dialog's own and not that of a base class.
    EXPECT_STREQ(dialog.GetRuntimeClass()->m_lpszClassName, "CBlockFileConfigDlg");
}

TEST_F(RegularEditorTest, SavesTheFourLists)
{
    MessageBoxCatcher boxes({IDYES});
    CBlockFileConfigDlg dialog;
    RunDialog(dialog, [&](HWND h) {
        // Covers three clean-ups at once: outer spaces and blank lines vanish, and "GLOBAL.ASA" is
        // dropped as a repeat of "global.asa" in another case, with the first spelling kept.
        Type(h, {"\r\n d:\\home\\web1 \r\n\r\n\r\nd:\\home\\web2\r\n", "global.asa\r\n\r\nGLOBAL.ASA\r\nglobal.asax",
                 ".asp;", "\r\n\r\n d:\\home\\web1\\upload \r\n"});
        Click(h, 1007);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    ExpectBox(boxes.Boxes()[1], kExpectSaved, kNotice, nullptr);
    EXPECT_EQ(StoredList(kRegularMonitoredDirs), "d:\\home\\web1\r\nd:\\home\\web2\r\n");
    EXPECT_EQ(StoredList(kRegularBlockedNames), "global.asa\r\nglobal.asax\r\n");
    EXPECT_EQ(StoredList(kRegularBlockedParts), ".asp;\r\n");
    EXPECT_EQ(StoredList(kRegularAllowedDirs), "d:\\home\\web1\\upload\r\n");
}

TEST_F(RegularEditorTest, EveryEmptinessQuestionAnsweredNoWritesNothing)
{
    struct Case { Lists lists; const char* question; int focus; };
    // Directories are asked about first. The question about file names needs both the names and
    // the parts to be empty, and a list of allowed directories does not make up for either.
    const Case cases[] = {
        {{"", "global.asa", ".asp;", "d:\\x"}, kExpectNoDirs, 1024},
        {{"d:", "global.asa", "", ""}, kExpectNoDirs, 1024},
        {{"d:\\web", "", "", "d:\\x"}, kExpectNoFileNames, 1025},
        {{"d:\\web", " \r\n\r\n ", "\r\n", ""}, kExpectNoFileNames, 1025},
    };
    for (const Case& c : cases) {
        // Compares pointers, which works because the table holds the very constant tested for.
        SCOPED_TRACE(c.question == kExpectNoDirs ? "directories" : "file names");
        MessageBoxCatcher boxes({IDYES, IDNO});
        CBlockFileConfigDlg dialog;
        int focused = 0;
        RunDialog(dialog, [&](HWND h) {
            Type(h, c.lists);
            Click(h, 1007);
            focused = FocusedId(h);
        });
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        ExpectBox(boxes.Boxes()[1], c.question, kAskNoDefault, nullptr);
        EXPECT_EQ(focused, c.focus);
        EXPECT_TRUE(NoneWritten(kRegularFiles));
    }
}

TEST_F(RegularEditorTest, EitherFileNameListIsEnough)
{
    // One list of the pair is left empty in each pass. Exactly two boxes, the second being the
    // saved notice, show that no emptiness question came in between. Files from the first pass may
    // remain, as only the boxes are checked.
    for (Lists lists : {Lists{"d:\\web", "global.asa", "", ""}, Lists{"d:\\web", "", ".asp;", ""}}) {
        MessageBoxCatcher boxes({IDYES});
        CBlockFileConfigDlg dialog;
        RunDialog(dialog, [&](HWND h) {
            Type(h, lists);
            Click(h, 1007);
        });
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(boxes.Boxes()[1].text, kExpectSaved);
    }
}

TEST_F(RegularEditorTest, AFailureOnTheSecondBlackListKeepsTheListsBeforeAndLeavesTheWhiteList)
{
    StoreList(kRegularAllowedDirs, "d:\\old\\upload");
    // Raw bytes are compared later, so even a rewrite of the allowed directories with different
    // content would show.
    const std::string whiteListBefore = RawFile(kRegularAllowedDirs);
    // The third list in saving order is blocked: directories and names are already on disk by
    // then, the allowed directories have not been reached, and the focus goes to the box of the
    // list that failed.
    BlockFile(kRegularBlockedParts);
    MessageBoxCatcher boxes({IDYES});
    CBlockFileConfigDlg dialog;
    int focused = 0;
    RunDialog(dialog, [&](HWND h) {
        Type(h, {"d:\\web", "global.asa", ".asp;", "d:\\new\\upload"});
        Click(h, 1007);
        focused = FocusedId(h);
    });
    CString expected;
    expected.Format(kTextSaveFailed, kRegularBlockedParts.path);
    ASSERT_EQ(boxes.Boxes().size(), 2u);   // the question, then the rule store's own failure notice
    ExpectBox(boxes.Boxes()[1], expected, kNotice, nullptr);
    EXPECT_EQ(focused, 1032);
    EXPECT_EQ(StoredList(kRegularMonitoredDirs), "d:\\web\r\n");
    EXPECT_EQ(StoredList(kRegularBlockedNames), "global.asa\r\n");
    EXPECT_EQ(RawFile(kRegularAllowedDirs), whiteListBefore);
}
