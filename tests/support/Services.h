// The test bed's services through the service control manager: their state, waited for, and the
// services that tests start, stop, install and remove.
#pragma once
#include <windows.h>

#include <string>

// How long a service may take to start or stop.
inline constexpr DWORD kServiceDeadlineMs = 30000;

// SERVICE_RUNNING, SERVICE_STOPPED, ...; 0 when the service cannot be opened or read.
DWORD ServiceState(const char* name);
// The process the service runs in; 0 when it runs in none or cannot be read.
DWORD ServiceProcessId(const char* name);
// The error of opening the service: 0 when it exists, 1060 when it does not.
DWORD OpenServiceError(const char* name);

// Waits up to timeoutMs for the service to reach state; true when it did.
bool WaitForServiceState(const char* name, DWORD state, DWORD timeoutMs);

// Starts or stops the service unless it already is in that state, then waits for the state for at
// most kServiceDeadlineMs; true when it is reached.
bool StartServiceNow(const char* name);
bool StopServiceNow(const char* name);

// Ends the service's process from outside, as a crash or kill -9 does, and waits for it to be gone;
// the process's id, or 0 when it could not be ended.
DWORD KillService(const char* name);
// Asks for a start whatever state the manager reports (Wine's goes on saying a killed service runs)
// and waits for a process other than killed to report running.
bool StartServiceAfterKill(const char* name, DWORD killed);

// Installs a demand-start service running imagePath (quoted here); true on success.
bool InstallService(const char* name, const std::string& imagePath);
// Stops and deletes the service if it exists.
void RemoveService(const char* name);
