// The watchdog running as the service qelFileMonSvc: status reports, control handling, the
// service body and the start of the filter keeper.
#pragma once
#include "AfxThread.h"

#include <windows.h>

// Dispatcher entry of the service; the arguments are not used.
void WINAPI ServiceEntry(DWORD argc, LPSTR* argv);

// Control handler: stop reports stop pending and signals the stop event; anything else reports
// the current state again.
void WINAPI SvcControl(DWORD control);

// Fills the status record with state and wait hint and reports it.
void SetSvcState(DWORD state, DWORD waitHintMs);

// The service body; returns when the service has stopped.
void SvcInit();

// Starts the filter keeper and returns once it runs; false (no wait) when no thread was made.
bool StartKeeperThread();

// Full path of qelFileMon.ini in the program folder, set by SvcInit before the keeper starts.
const char* IniPath();

namespace wd {

// The Windows calls of the runtime that tests replace; the Windows ones by default.
struct RuntimeApi {
    SERVICE_STATUS_HANDLE (*registerHandler)(LPCSTR name, LPHANDLER_FUNCTION handler);
    BOOL (*reportStatus)(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status);
    CWinThread* (*beginThread)(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                               DWORD createFlags, LPSECURITY_ATTRIBUTES security);
    AFX_THREADPROC keeper;
};

RuntimeApi& CurrentRuntimeApi();
RuntimeApi WindowsRuntimeApi();

} // namespace wd
