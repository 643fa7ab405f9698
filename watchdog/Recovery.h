// What the service control manager does when the watchdog fails: start it again after a minute.
// Without this nothing would watch the watchdog.
#pragma once
#include <windows.h>

namespace wd {

// The call that sets a service's recovery; tests replace it (Wine accepts the actions and keeps none).
using ChangeServiceConfig2Call = BOOL(WINAPI*)(SC_HANDLE service, DWORD level, LPVOID info);
ChangeServiceConfig2Call& CurrentChangeServiceConfig2Call();

// Restart after kRestartDelayMs on each of the first failures of a day, a stop with a non-zero
// exit code counting as a failure too where the system knows that flag. False, with the thread's
// last error, when the restart actions were refused.
bool SetRestartOnFailure(SC_HANDLE service);

} // namespace wd
