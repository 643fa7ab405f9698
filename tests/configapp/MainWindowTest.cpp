/*
 * Opens the main window through RunDialog, which hands its handle to a callback, and checks
 * start-up, closing and the way the editors open on top of it. Values are gathered inside the
 * callback, while the windows exist, and compared after RunDialog has returned. An editor is
 * modal, so its own callback is registered with OnNextDialog before the click that opens it. The
 * last test also takes the activation away to see which window then owns a message box.
 */
#include "CWinApp.h"
#include "CqelFileMonDlg.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "FolderRecorder.h"

#include <windows.h>

#include <thread>

namespace {
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveTree(kInstallFolder); }
    void TearDown() override { RemoveTree(kInstallFolder); }
};
}

TEST_F(MainWindowTest, OpeningCreatesTheInstallationFoldersSilently)
{
    MessageBoxCatcher boxes;
    // Must be in place before the dialog opens, since the folders are made during opening.
    FolderRecorder folders;
    CqelFileMonDlg dialog;
    std::string caption;
    int focused = 0;
    bool bigIcon = false, smallIcon = false;
    RunDialog(dialog, [&](HWND h) {
        caption = GetWindowTextOf(h).Bytes();
        focused = FocusedId(h);
        bigIcon = SendMessageA(h, WM_GETICON, ICON_BIG, 0) != 0;
        smallIcon = SendMessageA(h, WM_GETICON, ICON_SMALL, 0) != 0;
    });
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(IsFolder("C:\\OrviFileMon\\Config"));
    EXPECT_TRUE(IsFolder("C:\\OrviFileMon\\Log"));
    // Each folder it makes is locked down like the installer locks the tree.
    ASSERT_EQ(folders.Made().size(), 3u);
    // The order matters: the parent has to exist before its subfolders, and it is made once
    // although both need it.
    EXPECT_EQ(folders.Made()[0].path, "C:\\OrviFileMon");
    EXPECT_EQ(folders.Made()[1].path, "C:\\OrviFileMon\\Config");
    EXPECT_EQ(folders.Made()[2].path, "C:\\OrviFileMon\\Log");
    for (const MadeFolder& folder : folders.Made())
        EXPECT_EQ(folder.dacl, kLockedFolderDacl) << folder.path;
    EXPECT_EQ(caption, "Orvi网站文件防篡改助手 V1.30 官方网站 www.orvi-soft.example");
    EXPECT_EQ(focused, 1033);
    EXPECT_TRUE(bigIcon);
    EXPECT_TRUE(smallIcon);
    EXPECT_STREQ(dialog.GetRuntimeClass()->m_lpszClassName, "CqelFileMonDlg");
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CDialog)));
}

TEST_F(MainWindowTest, AFileNamedLikeTheInstallationFolderStillLetsTheWindowOpen)
{
    WriteBytes(kInstallFolder, "not a folder");
    MessageBoxCatcher boxes;
    CqelFileMonDlg dialog;
    bool opened = false;
    INT_PTR result = RunDialog(dialog, [&](HWND) { opened = true; });
    EXPECT_TRUE(opened);
    // Shows that the window stayed open until the driver ended it, so the failed folder creation
    // did not close it early.
    EXPECT_EQ(result, kEndedByDriver);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ReadBytes(kInstallFolder), "not a folder");
}

TEST_F(MainWindowTest, CloseEndsWithOkAndEscOrTheCloseBoxWithCancel)
{
    for (const CloseWay& c : kCloseWays) {
        CqelFileMonDlg dialog;
        EXPECT_EQ(RunDialog(dialog, c.close), c.result) << c.how;
    }
}

TEST_F(MainWindowTest, EachButtonOpensItsEditorOverADisabledMainWindow)
{
    struct Case { int button; const char* caption; };
    const Case cases[] = {
        {1033, "文件关键字过滤拦截"},
        {1020, "文件防篡改（常规保护模式） - 只拦截黑名单中设置的文件名"},
        {1021, "文件防篡改（严格保护模式） - 只允许白名单内的文件写入或修改，其他文件一概拦截"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        CqelFileMonDlg dialog;
        std::string editorCaption;
        HWND editorOwner = nullptr, main = nullptr;
        // Both start as the opposite of what is expected, so a callback that never runs makes the
        // test fail.
        bool mainEnabledDuring = true, mainEnabledAfter = false;
        RunDialog(dialog, [&](HWND h) {
            main = h;
            OnNextDialog(h, [&](HWND editor) {
                editorCaption = GetWindowTextOf(editor).Bytes();
                editorOwner = GetWindow(editor, GW_OWNER);
                mainEnabledDuring = IsWindowEnabled(h);
            });
            Click(h, c.button);
            // Click comes back only after the editor has closed, so this sees the main window
            // enabled again.
            mainEnabledAfter = IsWindowEnabled(h);
        });
        EXPECT_EQ(editorCaption, c.caption);
        EXPECT_EQ(editorOwner, main);
        EXPECT_FALSE(mainEnabledDuring);
        EXPECT_TRUE(mainEnabledAfter);
    }
}

TEST_F(MainWindowTest, EnterRightAfterOpeningOpensTheKeywordEditor)
{
    CqelFileMonDlg dialog;
    std::string editorCaption;
    RunDialog(dialog, [&](HWND h) {
        OnNextDialog(h, [&](HWND editor) { editorCaption = GetWindowTextOf(editor).Bytes(); });
        HWND focus = GetFocus();
        // Posted and not sent, so that the key passes through the dialog's message loop, where
        // Enter is turned into a press of the default button.
        PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 0);
        // The last argument is what a real key release carries: a repeat count of 1 with bits 30
        // and 31 set for "was down" and "is being released".
        PostMessageA(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
        PumpMessages(h);
    });
    EXPECT_EQ(editorCaption, "文件关键字过滤拦截");
}

TEST_F(MainWindowTest, ReopeningAnEditorShowsWhatWasSavedNotWhatWasTyped)
{
    MessageBoxCatcher boxes({IDYES});
    CqelFileMonDlg dialog;
    std::string shownSecondTime;
    RunDialog(dialog, [&](HWND h) {
        OnNextDialog(h, [](HWND editor) {
            // Saving trims the spaces around d:\web1, drops the empty lines and treats D:\WEB1 as
            // a repeat because case is ignored, so one line is left: d:\web1 with its line break.
            SetText(editor, 1002, "\r\n d:\\web1 \r\n\r\n\r\nD:\\WEB1\r\n");
            Click(editor, 1007);
            SetText(editor, 1002, "typed but not saved");
        });
        Click(h, 1021);
        // Each registration serves one dialog, so the second opening needs its own.
        OnNextDialog(h, [&](HWND editor) { shownSecondTime = GetText(editor, 1002); });
        Click(h, 1021);
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, kExpectSaved);
    EXPECT_EQ(shownSecondTime, "d:\\web1\r\n");
}

namespace {
// Another program's window in the foreground, on a thread of its own: this thread then has no
// active window.
class ForeignForegroundWindow {
public:
    ForeignForegroundWindow()
    {
        m_thread = std::thread([this] {
            m_threadId = GetCurrentThreadId();
            m_window = CreateWindowExA(0, "STATIC", "other program", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                       nullptr, nullptr, nullptr, nullptr);
            SetForegroundWindow(m_window);
            SetActiveWindow(m_window);
            // Signalled only after the window and the thread id are stored, because the
            // constructor uses the window as soon as the wait ends.
            SetEvent(m_ready);
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0)
                DispatchMessageA(&message);
        });
        WaitForSingleObject(m_ready, 5000);
        // Asked from this thread, which holds the foreground now, as a click on the other window would.
        SetForegroundWindow(m_window);
        MSG message;
        // Losing the activation takes effect through messages, so this thread keeps handling its
        // own until it has no active window. It gives up after 20 rounds of 10 ms, about 200 ms,
        // and leaves it to the test to notice.
        for (int i = 0; i < 20 && GetActiveWindow(); ++i) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
            Sleep(10);
        }
    }
    ~ForeignForegroundWindow()
    {
        // WM_QUIT makes GetMessageA return 0, which ends the loop and the thread, and the window
        // goes with its thread. Without it the join below would wait forever.
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_ready);
    }

private:
    HANDLE m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
    std::thread m_thread;
};
}

TEST_F(MainWindowTest, ABoxAskedWhileAnotherProgramIsInFrontIsOwnedByTheOpenEditor)
{
    CWinApp app;
    CqelFileMonDlg dialog;
    app.m_pMainWnd = &dialog;
    MessageBoxCatcher boxes({IDNO});
    HWND editor = nullptr;
    // A value that is neither null nor a real window, so the null check below fails if the
    // callback never ran.
    HWND activeBeforeBox = reinterpret_cast<HWND>(1);
    RunDialog(dialog, [&](HWND h) {
        OnNextDialog(h, [&](HWND e) {
            editor = e;
            // Lives until the end of this callback, so the other window is still in front while
            // the click brings up the question.
            ForeignForegroundWindow other;
            activeBeforeBox = GetActiveWindow();
            Click(e, 1001);   // stop: asks first
        });
        Click(h, 1021);
    });
    // Cleared because the dialog is declared after app and is therefore destroyed before it.
    app.m_pMainWnd = nullptr;
    EXPECT_EQ(activeBeforeBox, nullptr) << "the test did not take the activation away";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].owner, editor) << "an unowned box would leave the editor usable under it";
}
