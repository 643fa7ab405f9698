#include "FilterService.h"

#include "EventSink.h"
#include "FilterPaths.h"
#include "FilterTexts.h"
#include "RuleLoader.h"

#include <windows.h>

#include <mutex>

namespace ff {

namespace {

// Set by the service thread and by the control handler on the dispatcher thread.
std::mutex g_statusLock;
SERVICE_STATUS g_status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, 0, 0, 0, 0};
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;

void SetState(DWORD state, DWORD waitHintMs = 0)
{
    std::lock_guard<std::mutex> lock(g_statusLock);
    g_status.dwCurrentState = state;
    g_status.dwWaitHint = waitHintMs;
    g_status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    g_status.dwCheckPoint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : g_status.dwCheckPoint + 1;
    SetServiceStatus(g_statusHandle, &g_status);
}

void WINAPI ControlHandler(DWORD control)
{
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        SetState(SERVICE_STOP_PENDING, kStopWaitHintMs);
        SetEvent(g_stopEvent);
        return;
    }
    std::lock_guard<std::mutex> lock(g_statusLock);
    SetServiceStatus(g_statusHandle, &g_status);
}

void WINAPI ServiceMain(DWORD, LPSTR*)
{
    g_statusHandle = RegisterServiceCtrlHandlerA(kServiceName, ControlHandler);
    if (!g_statusHandle)
        return;
    g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetState(SERVICE_START_PENDING, kStartWaitHintMs);

    WindowsEventSink events;
    HeldFiles held;
    unsigned holdMs = ReadHoldSetting(kIniPath);
    LoadAndReport(kConfigFolder, kStatusFile, events, holdMs ? &held : nullptr);
    SetState(SERVICE_RUNNING);

    if (holdMs) {
        WaitForSingleObject(g_stopEvent, holdMs);
        held.Release();
    }
    WaitForSingleObject(g_stopEvent, INFINITE);
    events.Report(false, text::kEventStopped);
    SetState(SERVICE_STOPPED);
}

} // namespace

unsigned ReadHoldSetting(const char* iniPath)
{
    unsigned ms = GetPrivateProfileIntA(kTestSection, kHoldRuleFilesKey, 0, iniPath);
    return ms > kMaxHoldRuleFilesMs ? kMaxHoldRuleFilesMs : ms;
}

bool RunFilterService()
{
    char name[] = PRODUCT_FILTER_SERVICE;
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) != FALSE;
}

} // namespace ff
