/*
 * Each operation opens the service anew, acts and closes it again, so no handle is kept between
 * calls. Starting and stopping send the request and then poll the state until it is reached or the
 * deadline passes; the polled state, not the request's return value, decides the result. After a
 * kill the process id is compared as well, because the reported state alone may be out of date.
 */
#include "Services.h"

namespace {

// A service opened through its own connection to the manager; both closed together.
class OpenedService {
public:
    // Members are initialized in the order of their declaration, so m_manager must stay before
    // m_service and m_error last: GetLastError then still holds the error of the open call that
    // failed.
    OpenedService(const char* name, DWORD access)
        : m_manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)),
          m_service(m_manager ? OpenServiceA(m_manager, name, access) : nullptr),
          m_error(m_service ? 0 : GetLastError())
    {
    }
    ~OpenedService()
    {
        if (m_service)
            CloseServiceHandle(m_service);
        if (m_manager)
            CloseServiceHandle(m_manager);
    }
    OpenedService(const OpenedService&) = delete;
    OpenedService& operator=(const OpenedService&) = delete;

    SC_HANDLE get() const { return m_service; }
    explicit operator bool() const { return m_service != nullptr; }
    DWORD error() const { return m_error; }

private:
    SC_HANDLE m_manager;
    SC_HANDLE m_service;
    DWORD m_error;
};

bool QueryStatus(const char* name, SERVICE_STATUS_PROCESS& status)
{
    OpenedService service(name, SERVICE_QUERY_STATUS);
    DWORD needed = 0;
    return service && QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                           sizeof(status), &needed);
}

bool Control(const char* name, bool start)
{
    OpenedService service(name, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!service)
        return false;
    if (start) {
        // The result is not checked: a service that is already starting refuses a second start,
        // yet the wait below still sees it running.
        if (ServiceState(name) != SERVICE_RUNNING)
            StartServiceA(service.get(), 0, nullptr);
        return WaitForServiceState(name, SERVICE_RUNNING, kServiceDeadlineMs);
    }
    SERVICE_STATUS status;
    if (ServiceState(name) != SERVICE_STOPPED)
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    return WaitForServiceState(name, SERVICE_STOPPED, kServiceDeadlineMs);
}

} // namespace

DWORD ServiceState(const char* name)
{
    // No service state has the value 0 (SERVICE_STOPPED is 1), so 0 is free to mean that the query
    // failed.
    SERVICE_STATUS_PROCESS status = {};
    return QueryStatus(name, status) ? status.dwCurrentState : 0;
}

DWORD ServiceProcessId(const char* name)
{
    SERVICE_STATUS_PROCESS status = {};
    return QueryStatus(name, status) ? status.dwProcessId : 0;
}

DWORD OpenServiceError(const char* name) { return OpenedService(name, SERVICE_QUERY_STATUS).error(); }

bool WaitForServiceState(const char* name, DWORD state, DWORD timeoutMs)
{
    // The state is read before the clock, so even a timeout of 0 gets one check.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (ServiceState(name) != state) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(100);
    }
    return true;
}

bool StartServiceNow(const char* name) { return Control(name, true); }
bool StopServiceNow(const char* name) { return Control(name, false); }

DWORD KillService(const char* name)
{
    const DWORD id = ServiceProcessId(name);
    // The open handle keeps referring to this process even after it has ended, so the wait can't
    // meet another process with a reused id.
    HANDLE process = id ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id) : nullptr;
    if (!process)
        return 0;
    const bool ended = TerminateProcess(process, 9) && WaitForSingleObject(process, kServiceDeadlineMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended ? id : 0;
}

bool StartServiceAfterKill(const char* name, DWORD killed)
{
    {
        OpenedService service(name, SERVICE_START);
        // On Windows the recovery actions may have started it already (1056).
        if (!service || (!StartServiceA(service.get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING))
            return false;
    }
    const ULONGLONG deadline = GetTickCount64() + kServiceDeadlineMs;
    for (;;) {
        SERVICE_STATUS_PROCESS status = {};
        // With killed = 1200, a report of "running, 1200" is the old process and polling goes on;
        // "running, 1316" is the new one and gives true.
        if (QueryStatus(name, status) && status.dwCurrentState == SERVICE_RUNNING && status.dwProcessId != 0 &&
            status.dwProcessId != killed)
            return true;
        if (GetTickCount64() > deadline)
            return false;
        Sleep(100);
    }
}

bool InstallService(const char* name, const std::string& imagePath)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    if (!manager)
        return false;
    // The quotes keep a path with spaces together as one program name.
    const std::string quoted = "\"" + imagePath + "\"";
    SC_HANDLE service = CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, quoted.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    // The handle is closed by now; it is just compared with null.
    return service != nullptr;
}

void RemoveService(const char* name)
{
    // Stopped first, because a service that still runs is only marked for deletion and stays until
    // it stops.
    StopServiceNow(name);
    OpenedService service(name, DELETE);
    if (service)
        DeleteService(service.get());
}
