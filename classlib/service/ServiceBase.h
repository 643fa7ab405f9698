// The plumbing that every service of the product shares: its status record and check points, the
// control handler, the stop event and the dispatcher. A service only says what its body does; the
// base reports its states to the service control manager.
#pragma once
#include <windows.h>

#include <mutex>

// The calls to the service control manager; tests replace them to see every report.
struct ServiceControlApi {
    SERVICE_STATUS_HANDLE (*registerHandler)(LPCSTR name, LPHANDLER_FUNCTION handler);
    BOOL (*reportStatus)(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status);
};
ServiceControlApi& CurrentServiceControlApi();
ServiceControlApi WindowsServiceControlApi();

// One service in its own process: the process has exactly one object of a derived class.
class CServiceBase {
public:
    // controlsWhenUp: what the service accepts in every state but start pending, e.g.
    // SERVICE_ACCEPT_STOP; with SERVICE_ACCEPT_SHUTDOWN a system shutdown stops it like a stop.
    // The wait hints are those of the start pending and the stop pending reports.
    CServiceBase(const char* name, DWORD controlsWhenUp, DWORD startWaitHintMs, DWORD stopWaitHintMs);
    virtual ~CServiceBase();
    CServiceBase(const CServiceBase&) = delete;
    CServiceBase& operator=(const CServiceBase&) = delete;

    const char* Name() const { return m_name; }

    // Hands the process to the service control dispatcher; returns once the service has stopped.
    // False, with the thread's last-error code, when the dispatcher refused: a program not started
    // by the service control manager.
    bool RunDispatcher();

    // What the dispatcher runs: registers the control handler, reports start pending and runs the
    // body. When the handler cannot be registered nothing is reported: OnHandlerNotRegistered runs.
    void Main();

    // The control handler: a stop reports stop pending and signals the stop event; any other
    // control reports the current state again.
    void HandleControl(DWORD control);

    // Fills the status record and reports it. Controls accepted: none while start pending, else
    // controlsWhenUp. Check point: 0 when running or stopped, else the next value of a counter that
    // starts at 1 with the process and is never reset.
    void ReportState(DWORD state, DWORD waitHintMs, DWORD win32ExitCode = 0);
    DWORD CurrentState();

    // Makes the manual-reset stop event, not signalled, for a run of the body; it is never closed.
    // False when it cannot be made.
    bool CreateStopEvent();
    HANDLE StopEvent() const { return m_stopEvent; }
    void WaitForStop() const { WaitForSingleObject(m_stopEvent, INFINITE); }

    // The service's own decision to stop, from any of its threads: the body then reports stopped
    // with this Win32 exit code, so that the service control manager logs it and runs its recovery.
    void StopWithError(DWORD win32ExitCode);
    DWORD ExitCodeOfStop() const { return m_stopExitCode; }

protected:
    virtual void OnHandlerNotRegistered() {}
    // On the dispatcher's thread, right after the stop event was signalled: a body that waits on
    // something else than the stop event wakes it here.
    virtual void OnStopRequested() {}

    // Runs from start pending on: reports running, does its work, waits for the stop event and
    // reports stopped.
    virtual void Body() = 0;

private:
    static void WINAPI DispatcherEntry(DWORD argc, LPSTR* argv);
    static void WINAPI ControlHandler(DWORD control);
    DWORD NextCheckPoint(DWORD state);

    const char* m_name;
    const DWORD m_controlsWhenUp;
    const DWORD m_startWaitHintMs;
    const DWORD m_stopWaitHintMs;

    std::mutex m_statusLock;   // the service thread and the dispatcher thread both report
    SERVICE_STATUS m_status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, 0, 0, 0, 0};
    SERVICE_STATUS_HANDLE m_statusHandle = nullptr;
    DWORD m_checkPoint = 1;

    HANDLE m_stopEvent = nullptr;
    volatile DWORD m_stopExitCode = 0;
};

// The one service object of the process, or null.
CServiceBase* CurrentService();
