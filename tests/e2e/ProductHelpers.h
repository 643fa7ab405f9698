// The installed product as the end-to-end tests see it: its fixed places, its two services, and
// programs run with a deadline so that no test can hang.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

inline const std::string kInstallFolder = "C:\\OrviFileMon";
inline const std::string kConfigFolder = "C:\\OrviFileMon\\config";
inline const std::string kIni = "C:\\OrviFileMon\\qelFileMon.ini";
inline const std::string kStatusFile = "C:\\OrviFileMon\\Log\\qelFileMon-status.txt";
inline const std::string kWatchdogExe = "C:\\OrviFileMon\\qelFileMonSvc.exe";
inline const std::string kWatchdogLog = "C:\\OrviFileMon\\__qelFileMonSvc.log";
inline constexpr char kFilterService[] = "qelFileMon";
inline constexpr char kWatchdogService[] = "qelFileMonSvc";

// Deadlines: a service start or stop, a program or batch file that must end by itself.
inline constexpr DWORD kServiceDeadlineMs = 30000;
inline constexpr DWORD kProgramDeadlineMs = 120000;

inline constexpr int kTimedOut = -2;

// Runs a command line and waits for it at most timeoutMs; returns its exit code, -1 if it could
// not start, kTimedOut (after ending it) if it did not end. With output, its standard output.
int RunAndWait(const std::string& commandLine, DWORD timeoutMs, std::string* output = nullptr);

// SERVICE_RUNNING, SERVICE_STOPPED, ...; 0 when the service cannot be opened or read.
DWORD ServiceState(const char* name);
DWORD ServiceProcessId(const char* name);
// The error of opening the service: 0 when it exists, 1060 when it does not.
DWORD OpenServiceError(const char* name);
bool WaitForServiceState(const char* name, DWORD state, DWORD timeoutMs);

// Through the service control manager, waiting until the state is reached; true when it is.
bool StartServiceNow(const char* name);
bool StopServiceNow(const char* name);

// A value of the service's registry key, "<missing>" when absent.
std::string ServiceRegistryString(const char* name, const char* value);
DWORD ServiceRegistryDword(const char* name, const char* value);

// The key of an event source of the Application log, under HKEY_LOCAL_MACHINE.
std::string EventSourceKey(const char* source);

// A value under HKEY_LOCAL_MACHINE: a string as stored (not expanded), with its type when asked,
// "<missing>" when absent; a DWORD, 0xFFFFFFFF when absent.
std::string MachineRegistryString(const std::string& key, const char* value, DWORD* type = nullptr);
DWORD MachineRegistryDword(const std::string& key, const char* value);
bool MachineKeyExists(const std::string& key);

void SetIniValue(const char* section, const char* key, const char* value);
int IniInt(const char* key);

// The filter's test aid: how long it holds its rule files after loading them; 0 removes it.
void SetFilterHoldMs(DWORD ms);

// Lines of the watchdog's log without their time prefixes.
std::vector<std::string> WatchdogLogLines();

// Whether the file can be opened for writing now (false on a sharing violation).
DWORD WriteOpenError(const std::string& path);
