// What the three editors do alike when they save: "No" to the first question, a monitored
// directory on the system drive, every list empty with Yes to every question, and a white list that
// cannot be written. One table over the editors.
#include "CBlockFileConfigDlg.h"
#include "CScanFileDlg.h"
#include "CqelFileMonConfigDlg.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "RuleStoreTexts.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// One row of the table. edits, files and lists run in parallel: index 0 is the list of monitored
// directories in every row, and lists[i] is typed into edits[i] and should end up in files[i].
struct Editor {
    const char* name;
    // A factory, because each run needs a new dialog that loads the files as they are then.
    std::function<std::unique_ptr<CDialog>()> make;
    int edits[4];                    // the edit boxes of lists 1 to 4
    const RuleFile* files[4];        // their rule list files
    const char* lists[4];            // lists that save without a question
    std::vector<const char*> emptyQuestions;   // asked, in order, when every list is empty
    // One of the pointers in files, at a place that differs by row: files[1] for strict, files[3]
    // for the other two. Find it by comparing pointers, not by index.
    const RuleFile* whiteList;       // the last list; its failure only keeps the completion back
    // CDialog has no such member, so each row casts to its own dialog class; make and this
    // function must name the same class.
    std::function<CString(CDialog&)> monitoredDirsMember;
};

const Editor kEditors[] = {
    {"strict", [] { return std::make_unique<CqelFileMonConfigDlg>(); }, {1002, 1005, 1004, 1006},
     {&kStrictMonitoredDirs, &kStrictAllowedTypes, &kStrictAllowedDirs, &kStrictAllowedDirTypes},
     {"d:\\web", "MDB", "d:\\web\\upload", "jpg"}, {kExpectNoDirs}, &kStrictAllowedTypes,
     [](CDialog& d) { return static_cast<CqelFileMonConfigDlg&>(d).m_monitoredDirs; }},
    {"regular", [] { return std::make_unique<CBlockFileConfigDlg>(); }, {1024, 1025, 1032, 1026},
     {&kRegularMonitoredDirs, &kRegularBlockedNames, &kRegularBlockedParts, &kRegularAllowedDirs},
     {"d:\\web", "global.asa", ".asp;", "d:\\web\\upload"}, {kExpectNoDirs, kExpectNoFileNames}, &kRegularAllowedDirs,
     [](CDialog& d) { return static_cast<CBlockFileConfigDlg&>(d).m_monitoredDirs; }},
    {"keyword", [] { return std::make_unique<CScanFileDlg>(); }, {1032, 1035, 1036, 1037},
     {&kScanMonitoredDirs, &kScanScriptTypes, &kScanKeywords, &kScanAllowedPaths},
     {"d:\\web", "asp", "eval(", "d:\\web\\safe.asp"}, {kExpectNoDirs, kExpectNoScripts, kExpectNoKeywords},
     &kScanAllowedPaths, [](CDialog& d) { return static_cast<CScanFileDlg&>(d).m_monitoredDirs; }},
};

// Adds nothing to the fixture; it gives these tests their own suite name.
class EveryEditor : public EditorTest {};

void Type(HWND h, const Editor& editor, const char* const (&lists)[4])
{
    for (int i = 0; i < 4; ++i)
        SetText(h, editor.edits[i], lists[i]);
}


} // namespace

TEST_F(EveryEditor, NoToTheFirstQuestionChangesNothing)
{
    for (const Editor& editor : kEditors) {
        SCOPED_TRACE(editor.name);
        // The fixture cleans up once per test, but the loop runs three editors in it, so each one
        // gets an empty folder here.
        RemoveTree(kConfigFolder);
        MakeFolders(kConfigFolder);
        // Something to lose: a save despite the "No" would change this file, and the dialog has a
        // known text to load.
        StoreList(*editor.files[0], "d:\\old");
        const std::string before = RawFile(*editor.files[0]);
        MessageBoxCatcher boxes({IDNO});
        std::unique_ptr<CDialog> dialog = editor.make();
        HWND window = nullptr;
        RunDialog(*dialog, [&](HWND h) {
            window = h;
            Type(h, editor, editor.lists);
            // Click returns when the whole save has run, its message boxes included. The dialog
            // stays open after it, and the driver ends it.
            Click(h, 1007);
        });
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        ExpectBox(boxes.Boxes()[0], kExpectAskSave, kAskYesDefault, window);
        EXPECT_EQ(RawFile(*editor.files[0]), before);
        for (int i = 1; i < 4; ++i)
            EXPECT_FALSE(FileExists(editor.files[i]->path)) << editor.files[i]->path;
        // The edit boxes hold new text by now, but the member must still hold what was loaded,
        // with the CR LF that loading adds.
        EXPECT_EQ(editor.monitoredDirsMember(*dialog), "d:\\old\r\n") << "the members were updated";
    }
}

TEST_F(EveryEditor, ADirectoryOnTheSystemDriveStopsTheSaveWithNoFileWritten)
{
    struct Drive { const char* dirs; const char* root; };
    for (const Editor& editor : kEditors) {
        // The first text hides the bad directory behind a good one. The second shows that a small
        // drive letter is caught too and that the message repeats it as typed.
        for (Drive drive : {Drive{"d:\\home\\web1\r\nC:\\inetpub\\wwwroot", "C:\\"}, Drive{"c:\\inetpub\\wwwroot", "c:\\"}}) {
            SCOPED_TRACE(std::string(editor.name) + " " + drive.dirs);
            RemoveTree(kConfigFolder);
            MakeFolders(kConfigFolder);
            MessageBoxCatcher boxes({IDYES});
            std::unique_ptr<CDialog> dialog = editor.make();
            int focused = 0;
            HWND window = nullptr;
            RunDialog(*dialog, [&](HWND h) {
                window = h;
                Type(h, editor, editor.lists);
                SetText(h, editor.edits[0], drive.dirs);
                Click(h, 1007);
                // Has to be read inside the script, while the dialog still exists.
                focused = FocusedId(h);
            });
            CString expected;
            // The text names the drive twice, so the root is passed twice.
            expected.Format(kTextOnSystemDrive, drive.root, drive.root);
            ASSERT_EQ(boxes.Boxes().size(), 2u);
            ExpectBox(boxes.Boxes()[1], expected, kNotice, window);
            EXPECT_EQ(focused, editor.edits[0]);
            // The first question was answered with Yes, so the directory check has to come before
            // the first write.
            EXPECT_TRUE(NoneWritten(editor.files));
        }
    }
}

TEST_F(EveryEditor, EveryListEmptyAndYesToEveryQuestionSavesEmptyLists)
{
    for (const Editor& editor : kEditors) {
        SCOPED_TRACE(editor.name);
        // Old content in all four files, so that a list which is skipped instead of emptied shows
        // up below.
        for (const RuleFile* file : editor.files)
            StoreList(*file, "old.asp");
        // Enough for the keyword editor, which asks the most: the save question and three about
        // empty lists.
        MessageBoxCatcher boxes({IDYES, IDYES, IDYES, IDYES});
        std::unique_ptr<CDialog> dialog = editor.make();
        RunDialog(*dialog, [&](HWND h) {
            // Different kinds of blank, spaces and line ends among them, and each has to count as
            // an empty list.
            Type(h, editor, {" \r\n \r\n", "", "\r\n", " "});
            Click(h, 1007);
        });
        // The two extra boxes are the save question and the completion notice: 3 boxes for strict,
        // 4 for regular and 5 for keyword.
        ASSERT_EQ(boxes.Boxes().size(), editor.emptyQuestions.size() + 2);
        // Box 0 is the save question, so question i is box i + 1.
        for (size_t i = 0; i < editor.emptyQuestions.size(); ++i)
            ExpectBox(boxes.Boxes()[i + 1], editor.emptyQuestions[i], kAskNoDefault, nullptr);
        ExpectBox(boxes.Boxes().back(), kExpectSaved, kNotice, nullptr);
        for (const RuleFile* file : editor.files)
            EXPECT_EQ(RawFile(*file), " ") << file->path;
    }
}

TEST_F(EveryEditor, AWhiteListThatCannotBeWrittenIsReportedAndTheOthersAreSaved)
{
    for (const Editor& editor : kEditors) {
        SCOPED_TRACE(editor.name);
        RemoveTree(kConfigFolder);
        MakeFolders(kConfigFolder);
        // Must follow MakeFolders, since it puts a folder where the list file belongs.
        BlockFile(*editor.whiteList);
        MessageBoxCatcher boxes({IDYES});
        std::unique_ptr<CDialog> dialog = editor.make();
        RunDialog(*dialog, [&](HWND h) {
            Type(h, editor, editor.lists);
            Click(h, 1007);
        });
        CString expected;
        expected.Format(kTextSaveFailed, editor.whiteList->path);
        // The save question and the report of the failure.
        ASSERT_EQ(boxes.Boxes().size(), 2u) << "no completion notice after a failed write";
        ExpectBox(boxes.Boxes()[1], expected, kNotice, nullptr);
        for (int i = 0; i < 4; ++i) {
            if (editor.files[i] == editor.whiteList)
                continue;
            // The failed write must not hold back the other three lists, wherever the blocked one
            // stands among them.
            EXPECT_EQ(StoredList(*editor.files[i]), std::string(editor.lists[i]) + "\r\n") << editor.files[i]->path;
        }
    }
}
