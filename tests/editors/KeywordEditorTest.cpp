/*
 * Drives CScanFileDlg through its real edit boxes and checks both the message boxes it raises and
 * the rule files it leaves. A test scripts the answers in a MessageBoxCatcher, lets RunDialog call
 * a lambda with the open window, types the lists, clicks button 1007 and copies out what it needs
 * before the window goes. Box 0 is the save question, so the outcome is looked for in box 1.
 * Results are then read back from the stored lists.
 */
#include "CScanFileDlg.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "RuleStoreTexts.h"

namespace {
class KeywordEditorTest : public EditorTest {};

const RuleFile* const kScanFiles[] = {&kScanMonitoredDirs, &kScanScriptTypes, &kScanKeywords, &kScanAllowedPaths};


struct Lists {
    const char* dirs;
    const char* types;
    const char* keywords;
    const char* allowed;
};

void Type(HWND h, const Lists& lists)
{
    SetText(h, 1032, lists.dirs);
    SetText(h, 1035, lists.types);
    SetText(h, 1036, lists.keywords);
    SetText(h, 1037, lists.allowed);
}
}

TEST_F(KeywordEditorTest, SavesScriptTypesWithoutDotsAndKeywordsNormalised)
{
    MessageBoxCatcher boxes({IDYES});
    CScanFileDlg dialog;
    std::string shownKeywords;
    RunDialog(dialog, [&](HWND h) {
        // Traced to the expected files: the dots and the blank line go from the types,
        // "eval*(...(" gains an asterisk at both ends, and "shell**application" becomes
        // "*shell*application*". "wscript.shell" holds no asterisk and stays bare.
        Type(h, {"d:\\home\\web1\\wwwroot", ".asp\r\n.php\r\n\r\naspx.",
                 "wscript.shell\r\neval*(*gzuncompress*(*base64_decode*(\r\n*fsockopen*(*udp://*)*\r\nshell**application",
                 "d:\\home\\web1\\wwwroot\\safe.asp"});
        Click(h, 1007);
        shownKeywords = GetText(h, 1036);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    ExpectBox(boxes.Boxes()[1], kExpectSaved, kNotice, nullptr);
    EXPECT_EQ(StoredList(kScanMonitoredDirs), "d:\\home\\web1\\wwwroot\r\n");
    EXPECT_EQ(StoredList(kScanScriptTypes), "asp\r\nphp\r\naspx\r\n");
    EXPECT_EQ(StoredList(kScanKeywords),
              "wscript.shell\r\n*eval*(*gzuncompress*(*base64_decode*(*\r\n*fsockopen*(*udp://*)*\r\n*shell*application*\r\n");
    EXPECT_EQ(StoredList(kScanAllowedPaths), "d:\\home\\web1\\wwwroot\\safe.asp\r\n");
    // The edit box keeps what was typed until the editor is opened again.
    EXPECT_EQ(shownKeywords.substr(0, 15), "wscript.shell\r\n");
    EXPECT_NE(shownKeywords.find("shell**application"), std::string::npos);

    CScanFileDlg reopened;
    std::string reloaded;
    // A fresh dialog loads from disk, so it shows the tidied lists that the first one had saved
    // without showing.
    RunDialog(reopened, [&](HWND h) { reloaded = GetText(h, 1035) + GetText(h, 1036); });
    EXPECT_EQ(reloaded, StoredList(kScanScriptTypes) + StoredList(kScanKeywords));
}

TEST_F(KeywordEditorTest, EveryEmptinessQuestionAnsweredNoWritesNothing)
{
    struct Case { Lists lists; const char* question; int focus; };
    // In each row the lists ahead of the tested one are filled, so the first question raised is
    // the one wanted. " d: " trims to two bytes, too short for a directory list, and ".
    // \r\n..\r\n\r\n." has nothing left once dots, spaces and breaks are gone.
    const Case cases[] = {
        {{" d: ", "asp", "eval(", ""}, kExpectNoDirs, 1032},
        {{"d:\\web", "", "eval(", ""}, kExpectNoScripts, 1035},
        {{"d:\\web", ". \r\n..\r\n\r\n.", "eval(", ""}, kExpectNoScripts, 1035},
        {{"d:\\web", "asp", " \r\n\r\n", ""}, kExpectNoKeywords, 1036},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        // IDYES accepts the save, IDNO then declines to go on with the empty list.
        MessageBoxCatcher boxes({IDYES, IDNO});
        CScanFileDlg dialog;
        int focused = 0;
        HWND window = nullptr;
        RunDialog(dialog, [&](HWND h) {
            window = h;
            Type(h, c.lists);
            Click(h, 1007);
            focused = FocusedId(h);
        });
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        ExpectBox(boxes.Boxes()[1], c.question, kAskNoDefault, window);
        EXPECT_EQ(focused, c.focus);
        EXPECT_TRUE(NoneWritten(kScanFiles));
    }
}

TEST_F(KeywordEditorTest, AFailureStopsTheSaveAtThatList)
{
    struct Case { const RuleFile* blocked; int focus; };
    for (Case c : {Case{&kScanMonitoredDirs, 1032}, Case{&kScanScriptTypes, 1035}, Case{&kScanKeywords, 1036}}) {
        SCOPED_TRACE(c.blocked->path);
        // The fixture does not reset between passes of this loop, so the folder is rebuilt here;
        // otherwise the file blocked and the lists saved in one pass would spoil the next.
        RemoveTree(kConfigFolder);
        MakeFolders(kConfigFolder);
        StoreList(kScanAllowedPaths, "d:\\old");
        const std::string whiteListBefore = RawFile(kScanAllowedPaths);
        BlockFile(*c.blocked);
        MessageBoxCatcher boxes({IDYES});
        CScanFileDlg dialog;
        int focused = 0;
        RunDialog(dialog, [&](HWND h) {
            Type(h, {"d:\\web", "asp", "eval(", "d:\\new"});
            Click(h, 1007);
            focused = FocusedId(h);
        });
        CString expected;
        expected.Format(kTextSaveFailed, c.blocked->path);
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        ExpectBox(boxes.Boxes()[1], expected, kNotice, nullptr);
        EXPECT_EQ(focused, c.focus);
        EXPECT_EQ(RawFile(kScanAllowedPaths), whiteListBefore);
        // Lists are saved in the order directories, types, keywords, allowed paths. Those before
        // the blocked one must be on disk and those after it untouched, so with the types blocked,
        // the directories are stored and no keyword file exists.
        if (c.blocked != &kScanMonitoredDirs) {
            EXPECT_EQ(StoredList(kScanMonitoredDirs), "d:\\web\r\n");
        }
        if (c.blocked == &kScanKeywords) {
            EXPECT_EQ(StoredList(kScanScriptTypes), "asp\r\n");
        } else {
            EXPECT_FALSE(FileExists(kScanKeywords.path));
        }
    }
}

TEST_F(KeywordEditorTest, ADirectoryOnTheSystemDriveWritesNoFile)
{
    MessageBoxCatcher boxes({IDYES});
    CScanFileDlg dialog;
    int focused = 0;
    RunDialog(dialog, [&](HWND h) {
        // "web" has no drive. One bad line refuses the whole save, so even the valid "d:\\web"
        // above it and the other lists stay unwritten.
        Type(h, {"d:\\web\r\nweb", "asp", "eval(", ""});
        Click(h, 1007);
        focused = FocusedId(h);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    ExpectBox(boxes.Boxes()[1], "填写的监控目录(web)格式无效，请填写完整的目录，例如 d:\\home", kNotice, nullptr);
    EXPECT_EQ(focused, 1032);
    EXPECT_TRUE(NoneWritten(kScanFiles));
}
