// Stands in for the file filter in the tests: a service named qelFileMon that reports running at
// once and stops on request.
#include <windows.h>

namespace {

char g_name[] = "qelFileMon";
SERVICE_STATUS_HANDLE g_handle = nullptr;
SERVICE_STATUS g_status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_START_PENDING, 0, 0, 0, 0, 0};
HANDLE g_stop = nullptr;

void Report(DWORD state)
{
    g_status.dwCurrentState = state;
    g_status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(g_handle, &g_status);
}

void WINAPI Control(DWORD control)
{
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING);
        SetEvent(g_stop);
    } else {
        Report(g_status.dwCurrentState);
    }
}

void WINAPI Main(DWORD, LPSTR*)
{
    g_handle = RegisterServiceCtrlHandlerA(g_name, Control);
    if (!g_handle)
        return;
    g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_stop, INFINITE);
    Report(SERVICE_STOPPED);
}

} // namespace

int main()
{
    SERVICE_TABLE_ENTRYA table[] = {{g_name, Main}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
