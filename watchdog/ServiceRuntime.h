// The watchdog running as the service qelFileMonSvc: status reports, control handling, the
// service body and the start of the filter keeper, on the class library's service base.
#pragma once
#include "AfxThread.h"
#include "ServiceBase.h"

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

// Hands the process to the service control dispatcher as qelFileMonSvc; false when refused.
bool RunWatchdogService();

// The keeper's way out: it met an error it cannot go on from. Writes the log line and the error
// event, and stops the service with a Win32 exit code, so that the service control manager logs the
// failure and runs the service's recovery actions.
void KeeperFailed(const char* what);

namespace wd {

// The Windows calls of the runtime that tests replace, besides the service base's own; the
// Windows ones by default.
struct RuntimeApi {
    CWinThread* (*beginThread)(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                               DWORD createFlags, LPSECURITY_ATTRIBUTES security);
    AFX_THREADPROC keeper;
};

RuntimeApi& CurrentRuntimeApi();
RuntimeApi WindowsRuntimeApi();

} // namespace wd
