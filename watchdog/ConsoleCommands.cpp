/*
 * Carries out the install, uninstall, start and stop commands against the service control manager
 * and prints each outcome. The small helpers open a handle or read the status and print their own
 * error, so a command just returns when one of them fails. Install ends by running the start
 * command, and uninstall begins with the stop command. Handles are held in ScHandle objects, so
 * the early returns need no cleanup.
 */
#include "ConsoleCommands.h"

#include "ProgramPath.h"
#include "Recovery.h"
#include "ScHandle.h"
#include "Texts.h"
#include "Timing.h"

#include <cstdio>

namespace console = wd::console;
using wd::ScHandle;

namespace {

// Flushed at once so that a header is visible before a wait, even when the output goes to a pipe
// and is buffered.
void Say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The format must take exactly one int; the code is cast to match.
void SayCode(const char* format, DWORD code)
{
    std::printf(format, static_cast<int>(code));
    std::fflush(stdout);
}

// A message with the thread's last-error code, read at once.
void SayLastError(const char* format) { SayCode(format, GetLastError()); }

bool OpenManager(ScHandle& manager)
{
    manager.reset(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        SayLastError(console::kManagerNotOpened);
    return static_cast<bool>(manager);
}

// The access asked for must cover what the caller does next: DELETE is enough to uninstall, while
// starting and stopping also read the status.
bool OpenWatchdog(const ScHandle& manager, ScHandle& service, DWORD access)
{
    service.reset(OpenServiceA(manager.get(), product::kWatchdogService, access));
    if (!service)
        SayLastError(console::kServiceNotOpened);
    return static_cast<bool>(service);
}

bool ReadStatus(const ScHandle& service, SERVICE_STATUS& status)
{
    if (QueryServiceStatus(service.get(), &status))
        return true;
    SayLastError(console::kStatusNotRead);
    return false;
}

// False means that the status could not be read. True does not prove that the pending state was
// left, so callers read the status again and look at it.
bool WaitWhilePending(const ScHandle& service, SERVICE_STATUS& status, DWORD pending)
{
    if (wd::WaitWhilePending(service.get(), status, pending))
        return true;
    SayLastError(console::kStatusNotRead);
    return false;
}

// The image path in quotes: unquoted, a folder with a space would let Windows try to start
// another program (C:\Program.exe for C:\Program Files\...) as LocalSystem.
CString QuotedImagePath(const CString& path) { return "\"" + path + "\""; }

CString DescriptionText()
{
    CString text;
    text.Format("%s(%s)", wd::kDescriptionName, product::kWebHost);
    return text;
}

} // namespace

void CmdInstall()
{
    Say(console::kInstallHeader);
    CString path;
    if (!wd::GetOwnPath(path)) {
        SayLastError(console::kNoOwnPath);
        return;
    }
    {
        // This block closes the manager and service handles before CmdStart opens its own.
        ScHandle manager;
        if (!OpenManager(manager))
            return;
        ScHandle service(CreateServiceA(manager.get(), product::kWatchdogService, product::kWatchdogService, SERVICE_ALL_ACCESS,
                                        SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                        QuotedImagePath(path), nullptr, nullptr, nullptr, nullptr, nullptr));
        // Also reached when the service is already installed; in that case nothing is changed or
        // started.
        if (!service) {
            SayLastError(console::kCreateFailed);
            return;
        }
        // Failing to set the recovery actions is reported, but the installation goes on.
        if (!wd::SetRestartOnFailure(service.get()))
            SayLastError(console::kRecoveryFailed);
        HKEY key = nullptr;
        LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, wd::kServiceKey, 0, KEY_SET_VALUE, &key);
        if (opened != ERROR_SUCCESS) {
            // Registry functions return their error code instead of setting the thread's last
            // error, so the returned value is printed.
            SayCode(console::kDescriptionFailed, static_cast<DWORD>(opened));
            return;
        }
        CString description = DescriptionText();
        // REG_SZ data includes the terminating zero, hence the + 1: a description of 20 bytes is
        // stored as 21.
        RegSetValueExA(key, wd::kDescriptionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(description.GetString()),
                       static_cast<DWORD>(description.GetLength()) + 1);
        RegCloseKey(key);
        Say(console::kInstalled);
    }
    Say(console::kSeparator);
    CmdStart();
}

void CmdUninstall()
{
    // The outcome of the stop is not looked at: the deletion is tried in any case, and a service
    // that still runs is then only marked for deletion.
    CmdStop();
    Say(console::kSeparator);
    Say(console::kUninstallHeader);
    ScHandle manager, service;
    if (!OpenManager(manager) || !OpenWatchdog(manager, service, DELETE))
        return;
    if (DeleteService(service.get()))
        Say(console::kDeleted);
    else
        SayLastError(console::kDeleteFailed);
}

void CmdStart()
{
    Say(console::kStartHeader);
    ScHandle manager, service;
    SERVICE_STATUS status = {};
    if (!OpenManager(manager) || !OpenWatchdog(manager, service, SERVICE_ALL_ACCESS) || !ReadStatus(service, status))
        return;
    if (status.dwCurrentState == SERVICE_RUNNING) {
        Say(console::kAlreadyRunning);
        return;
    }
    // Any state between running and stopped, such as pending or paused, counts as a failed start,
    // and no start is attempted.
    if (status.dwCurrentState != SERVICE_STOPPED) {
        Say(console::kStartFailed);
        return;
    }
    if (!StartServiceA(service.get(), 0, nullptr)) {
        SayLastError(console::kStartRefused);
        return;
    }
    // The first reading gives the wait its starting status, the second one the final state to
    // judge. A service that started and ended again at once is therefore reported as failed.
    if (!ReadStatus(service, status) || !WaitWhilePending(service, status, SERVICE_START_PENDING) ||
        !ReadStatus(service, status))
        return;
    Say(status.dwCurrentState == SERVICE_RUNNING ? console::kStarted : console::kStartFailed);
}

void CmdStop()
{
    Say(console::kStopHeader);
    ScHandle manager, service;
    SERVICE_STATUS status = {};
    if (!OpenManager(manager) || !OpenWatchdog(manager, service, SERVICE_ALL_ACCESS) || !ReadStatus(service, status))
        return;
    if (status.dwCurrentState == SERVICE_STOPPED) {
        Say(console::kAlreadyStopped);
        return;
    }
    // A service that is already stopping is waited for instead of being sent a second stop. Still
    // pending afterwards is a failure and stopped is success; any other state falls through to the
    // normal stop below.
    if (status.dwCurrentState == SERVICE_STOP_PENDING) {
        if (!WaitWhilePending(service, status, SERVICE_STOP_PENDING) || !ReadStatus(service, status))
            return;
        if (status.dwCurrentState == SERVICE_STOP_PENDING) {
            Say(console::kStopFailed);
            return;
        }
        if (status.dwCurrentState == SERVICE_STOPPED) {
            Say(console::kStopped);
            return;
        }
    }
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        SayLastError(console::kStopRefused);
        return;
    }
    if (!ReadStatus(service, status))
        return;
    // Waits for the stopped state itself, whatever the service reports in between. If
    // kMaxPendingSleeps were 3, the loop would sleep three times and read twice; the reading after
    // the loop then covers the last sleep.
    for (int sleeps = 0; status.dwCurrentState != SERVICE_STOPPED;) {
        Sleep(wd::kPollSleepMs);
        if (++sleeps == wd::kMaxPendingSleeps)
            break;
        if (!ReadStatus(service, status))
            return;
    }
    if (!ReadStatus(service, status))
        return;
    Say(status.dwCurrentState == SERVICE_STOPPED ? console::kStopped : console::kStopFailed);
}
