// Child processes and services for the watchdog's tests under Wine.
#pragma once
#include <windows.h>

#include <string>

// Runs commandLine, captures its standard output as raw bytes; returns the exit status, or -1
// when it could not be started.
int RunCaptured(const std::string& commandLine, std::string& output);

// The folder of this test program, ending in a backslash.
std::string OwnFolder();

// Stops (waiting up to 30 s) and deletes a service if it exists.
void RemoveService(const char* name);

// Installs a demand-start service running imagePath (quoted here); true on success.
bool InstallService(const char* name, const std::string& imagePath);

// SERVICE_STOPPED, SERVICE_RUNNING, ...; 0 when the service cannot be opened or read.
DWORD ServiceState(const char* name);

// Waits up to timeoutMs for the service to reach state; true when it did.
bool WaitForServiceState(const char* name, DWORD state, DWORD timeoutMs);

// Code page 936 bytes as UTF-16, for comparisons with wide literals.
std::wstring FromGbk(const std::string& bytes);
