/*
 * Carries out the button commands by starting other processes. Restart and stop ask first, write
 * the autorun switch, then run a batch file and wait for it to end. Web pages go to explorer.exe
 * without waiting. Both paths pass through RunCommand and the replaceable launcher, and success
 * means only that the process started: its exit code is not read.
 */
#include "FilterControl.h"

#include "AfxMessageBox.h"
#include "ProductFacts.h"

#include <windows.h>

#include <cstring>

namespace {
inline constexpr char kAskRestart[] = "确定重启文件监控吗？";
inline constexpr char kAskStop[] = "确定停止文件监控吗？";
inline constexpr char kRestartFailed[] = "重启失败，请重试！";
inline constexpr char kStopFailed[] = "停止失败，请重试！";
inline constexpr char kShowStatusFailed[] = "显示状态失败，请重试！";

bool Confirm(const char* question) { return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES; }

void ShowFailure(const char* text) { AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

void WriteAutorun(const char* value)
{
    WritePrivateProfileStringA(product::kIniSection, product::kIniAutoRun, value, product::kIniPath);
}

// The command line in a zero-filled buffer of its own, since CreateProcessA may write into it.
int RunCommand(const char* commandLine, int wait)
{
    char buffer[kCommandLineSize] = {};
    // The buffer holds 259 bytes and the terminator. A longer command is refused with 0, which
    // callers treat like a failed start.
    if (std::strlen(commandLine) >= sizeof(buffer))
        return 0;
    std::strcpy(buffer, commandLine);
    return CurrentProcessLauncher()(buffer, wait);
}

void OpenPage(const char* pathAndQuery)
{
    char windowsFolder[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryA(windowsFolder, MAX_PATH);
    // Zero means the call failed; a value of MAX_PATH or more means the folder did not fit. In
    // both cases no page opens and no message appears.
    if (length == 0 || length >= MAX_PATH)
        return;
    RunCommand(PageCommandLine(windowsFolder, pathAndQuery), 0);
}
}

ProcessLauncher& CurrentProcessLauncher()
{
    static ProcessLauncher launcher = RunProcess;
    return launcher;
}

int RunProcess(char* commandLine, int wait)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                  nullptr, nullptr, &startup, &process);
    if (!started)
        return 0;
    // Closing a handle does not end the process. The process handle stays open longer because the
    // wait needs it.
    CloseHandle(process.hThread);
    if (wait == 1)
        WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    return started;
}

CString PageCommandLine(const char* windowsFolder, const char* pathAndQuery)
{
    CString folder(windowsFolder);
    // A Windows folder that ends in a backslash would otherwise give two before explorer.exe.
    folder.TrimRight('\\');
    CString commandLine;
    commandLine.Format("\"%s\\explorer.exe\" \"http://%s%s\"", folder.GetString(), product::kWebHost, pathAndQuery);
    return commandLine;
}

void RestartFilter()
{
    if (!Confirm(kAskRestart))
        return;
    // The switch is written before the batch file runs, and it keeps the new value even when the
    // batch cannot be started.
    WriteAutorun("1");
    if (!RunCommand(product::kLoadBatch, 1))
        ShowFailure(kRestartFailed);
}

void StopFilter()
{
    if (!Confirm(kAskStop))
        return;
    WriteAutorun("0");
    if (!RunCommand(product::kUnloadBatch, 1))
        ShowFailure(kStopFailed);
}

void ShowFilterStatus()
{
    if (!RunCommand(product::kShowStatusBatch, 1))
        ShowFailure(kShowStatusFailed);
}

void OpenProductPage() { OpenPage(product::kProductPagePath); }

void OpenHelpPage() { OpenPage(product::kHelpPagePath); }
