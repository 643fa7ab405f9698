// Starts the real program, as the administrator would, and works its main window from outside.
#include "DialogDriver.h"
#include "EditorTestSupport.h"

#include <windows.h>

#include <string>

namespace {
struct Found {
    DWORD process;
    std::string className;
    HWND exclude;
    HWND window;
};

BOOL CALLBACK Match(HWND window, LPARAM context)
{
    Found* found = reinterpret_cast<Found*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (process == found->process && window != found->exclude && IsWindowVisible(window) &&
        found->className == className) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for a shown dialog window of the process; null when none came within about 20 s.
HWND WaitForDialog(DWORD process, HWND exclude = nullptr)
{
    for (int attempt = 0; attempt < 400; ++attempt) {
        Found found{process, "#32770", exclude, nullptr};
        EnumWindows(Match, reinterpret_cast<LPARAM>(&found));
        if (found.window)
            return found.window;
        Sleep(50);
    }
    return nullptr;
}

std::string ProgramPath()
{
    // The build tree's path, seen through Wine's drive Z:.
    std::string path = "Z:" QELFILEMON_EXE;
    for (char& ch : path) {
        if (ch == '/')
            ch = '\\';
    }
    return path;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveTree(kInstallFolder); }
    void TearDown() override { RemoveTree(kInstallFolder); }
};
}

TEST_F(ProgramTest, StartsWithItsMainWindowAndEndsWhenItCloses)
{
    std::string commandLine = "\"" + ProgramPath() + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << GetLastError();
    CloseHandle(process.hThread);

    HWND main = WaitForDialog(process.dwProcessId);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetWindowTextOf(main), "Orvi网站文件防篡改助手 V1.30 官方网站 www.orvi-soft.example");
    EXPECT_TRUE(IsFolder("C:\\OrviFileMon\\Config"));

    // A question of the program carries the program's name as caption; No leaves everything alone.
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 0);
    HWND question = WaitForDialog(process.dwProcessId, main);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(GetWindowTextOf(question), "qelFileMonConfig");
    EXPECT_EQ(GetWindowTextOf(GetDlgItem(question, 0xFFFF)), "确定重启文件监控吗？");
    // Icons cannot be compared across processes here; the buttons can.
    EXPECT_EQ(RebuildMessageBoxStyle(question) & (MB_TYPEMASK | MB_DEFMASK), static_cast<unsigned>(MB_YESNO));
    PostMessageA(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);

    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    if (exitCode == STILL_ACTIVE)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    EXPECT_FALSE(FileExists("C:\\OrviFileMon\\qelFileMon.ini"));
}
