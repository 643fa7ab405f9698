#include "ServiceBase.h"

namespace {
CServiceBase* g_service = nullptr;
}

ServiceControlApi WindowsServiceControlApi() { return {RegisterServiceCtrlHandlerA, SetServiceStatus}; }

ServiceControlApi& CurrentServiceControlApi()
{
    static ServiceControlApi api = WindowsServiceControlApi();
    return api;
}

CServiceBase* CurrentService() { return g_service; }

CServiceBase::CServiceBase(const char* name, DWORD controlsWhenUp, DWORD startWaitHintMs, DWORD stopWaitHintMs)
    : m_name(name), m_controlsWhenUp(controlsWhenUp), m_startWaitHintMs(startWaitHintMs), m_stopWaitHintMs(stopWaitHintMs)
{
    g_service = this;
}

CServiceBase::~CServiceBase()
{
    if (g_service == this)
        g_service = nullptr;
}

void WINAPI CServiceBase::DispatcherEntry(DWORD, LPSTR*)
{
    if (g_service)
        g_service->Main();
}

void WINAPI CServiceBase::ControlHandler(DWORD control)
{
    if (g_service)
        g_service->HandleControl(control);
}

bool CServiceBase::RunDispatcher()
{
    SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(m_name), DispatcherEntry}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) != FALSE;
}

void CServiceBase::Main()
{
    SERVICE_STATUS_HANDLE handle = CurrentServiceControlApi().registerHandler(m_name, ControlHandler);
    if (!handle) {
        OnHandlerNotRegistered();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        m_statusHandle = handle;
    }
    ReportState(SERVICE_START_PENDING, m_startWaitHintMs);
    Body();
}

DWORD CServiceBase::NextCheckPoint(DWORD state)
{
    if (state == SERVICE_RUNNING || state == SERVICE_STOPPED)
        return 0;
    return m_checkPoint++;
}

void CServiceBase::ReportState(DWORD state, DWORD waitHintMs, DWORD win32ExitCode)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    m_status.dwCurrentState = state;
    m_status.dwControlsAccepted = state == SERVICE_START_PENDING ? 0 : m_controlsWhenUp;
    m_status.dwWin32ExitCode = win32ExitCode;
    m_status.dwServiceSpecificExitCode = 0;
    m_status.dwWaitHint = waitHintMs;
    m_status.dwCheckPoint = NextCheckPoint(state);
    CurrentServiceControlApi().reportStatus(m_statusHandle, &m_status);
}

DWORD CServiceBase::CurrentState()
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_status.dwCurrentState;
}

void CServiceBase::HandleControl(DWORD control)
{
    const bool stops = control == SERVICE_CONTROL_STOP ||
                       (control == SERVICE_CONTROL_SHUTDOWN && (m_controlsWhenUp & SERVICE_ACCEPT_SHUTDOWN));
    if (!stops) {
        ReportState(CurrentState(), 0);
        return;
    }
    ReportState(SERVICE_STOP_PENDING, m_stopWaitHintMs);
    if (m_stopEvent)
        SetEvent(m_stopEvent);
    OnStopRequested();
}

bool CServiceBase::CreateStopEvent()
{
    // A fresh event for every run of the body; an earlier one is never closed, since the control
    // handler may still hold it.
    m_stopExitCode = 0;
    m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return m_stopEvent != nullptr;
}

void CServiceBase::StopWithError(DWORD win32ExitCode)
{
    m_stopExitCode = win32ExitCode;
    if (m_stopEvent)
        SetEvent(m_stopEvent);
}
