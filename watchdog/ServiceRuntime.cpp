#include "ServiceRuntime.h"

#include "EventLog.h"
#include "FilterKeeper.h"
#include "ProgramPath.h"
#include "Texts.h"
#include "Timing.h"

#include <cstring>
#include <mutex>

namespace wd {

RuntimeApi WindowsRuntimeApi()
{
    return {RegisterServiceCtrlHandlerA, SetServiceStatus, AfxBeginThread, FilterKeeper};
}

RuntimeApi& CurrentRuntimeApi()
{
    static RuntimeApi api = WindowsRuntimeApi();
    return api;
}

} // namespace wd

namespace {

// Written by the service thread and by the control handler on the dispatcher thread.
std::mutex g_statusLock;
SERVICE_STATUS g_status = {SERVICE_WIN32_OWN_PROCESS, 0, 0, 0, 0, 0, 0};
DWORD g_checkPoint = 1;
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;

HANDLE g_stopEvent = nullptr;
char g_iniPath[wd::kPathBufferChars] = {};

// With g_statusLock held: takes the next check point for a pending state, 0 otherwise.
DWORD NextCheckPoint(DWORD state)
{
    if (state == SERVICE_RUNNING || state == SERVICE_STOPPED)
        return 0;
    return g_checkPoint++;
}

void ReportLocked() { wd::CurrentRuntimeApi().reportStatus(g_statusHandle, &g_status); }

void SetStateLocked(DWORD state, DWORD waitHintMs)
{
    g_status.dwCurrentState = state;
    g_status.dwWin32ExitCode = 0;
    g_status.dwWaitHint = waitHintMs;
    g_status.dwControlsAccepted = state == SERVICE_START_PENDING ? 0 : SERVICE_ACCEPT_STOP;
    g_status.dwCheckPoint = NextCheckPoint(state);
    ReportLocked();
}

} // namespace

const char* IniPath() { return g_iniPath; }

void WINAPI ServiceEntry(DWORD, LPSTR*)
{
    SERVICE_STATUS_HANDLE handle = wd::CurrentRuntimeApi().registerHandler(product::kWatchdogService, SvcControl);
    if (!handle) {
        EventLogError(wd::events::kHandlerNotRegistered);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_statusLock);
        g_statusHandle = handle;
        g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        g_status.dwCurrentState = SERVICE_START_PENDING;
        g_status.dwControlsAccepted = 0;
        g_status.dwWin32ExitCode = 0;
        g_status.dwServiceSpecificExitCode = 0;
        g_status.dwCheckPoint = g_checkPoint++;
        g_status.dwWaitHint = wd::kStartPendingWaitHintMs;
        ReportLocked();
    }
    SvcInit();
}

void SetSvcState(DWORD state, DWORD waitHintMs)
{
    std::lock_guard<std::mutex> lock(g_statusLock);
    SetStateLocked(state, waitHintMs);
}

void WINAPI SvcControl(DWORD control)
{
    if (control != SERVICE_CONTROL_STOP) {
        std::lock_guard<std::mutex> lock(g_statusLock);
        SetStateLocked(g_status.dwCurrentState, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_statusLock);
        g_status.dwCurrentState = SERVICE_STOP_PENDING;
        g_status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
        g_status.dwWin32ExitCode = 0;
        g_status.dwWaitHint = 0;
        g_status.dwCheckPoint = g_checkPoint++;
        ReportLocked();
    }
    if (g_stopEvent)
        SetEvent(g_stopEvent);
}

bool StartKeeperThread()
{
    KeeperStartRecord record = {CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (!record.started)
        return false;
    wd::RuntimeApi& api = wd::CurrentRuntimeApi();
    CWinThread* thread = api.beginThread(api.keeper, &record, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    if (!thread) {
        DWORD error = GetLastError();
        CloseHandle(record.started);
        SetLastError(error);
        return false;
    }
    WaitForSingleObject(record.started, INFINITE);
    CloseHandle(record.started);
    return true;
}

void SvcInit()
{
    EventLogInfo(wd::events::kSvcInitBegins);

    g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_stopEvent) {
        SetSvcState(SERVICE_STOPPED, 0);
        return;
    }
    SetSvcState(SERVICE_RUNNING, 0);

    CString path;
    if (!wd::GetOwnPath(path)) {
        EventLogInfo(wd::events::kSvcInitNoPath);
        SetSvcState(SERVICE_STOPPED, 0);
        return;
    }
    CString iniPath = wd::FolderOf(path) + "\\" + product::kIniFileName;
    iniPath.Replace("\\\\", "\\");
    iniPath.Replace("\\\\", "\\");
    if (iniPath.GetLength() >= wd::kPathBufferChars) {
        EventLogInfo(wd::events::kSvcInitPathTooLong);
        SetSvcState(SERVICE_STOPPED, 0);
        return;
    }
    std::memcpy(g_iniPath, iniPath.GetString(), static_cast<size_t>(iniPath.GetLength()) + 1);

    // Without a keeper the service would only pretend to protect: report the failure and stop.
    if (!StartKeeperThread()) {
        EventLogError(wd::events::kKeeperNotStarted);
        SetSvcState(SERVICE_STOPPED, 0);
        return;
    }

    WaitForSingleObject(g_stopEvent, INFINITE);
    SetSvcState(SERVICE_STOPPED, 0);
    EventLogInfo(wd::events::kSvcInitReturns);
}
