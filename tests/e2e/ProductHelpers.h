// The installed product as the end-to-end tests see it: its fixed places, its switch, the filter's
// test aid and the watchdog's log.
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

void SetIniValue(const char* section, const char* key, const char* value);
int IniInt(const char* key);

// Forgets what the guard stored of earlier runs (index, its previous generation, stop, deploy,
// accept and publish records), so that the next start takes the site as a fresh install does.
void ForgetStoredBaseline();

// The filter's test aid: how long it holds its rule files after loading them; 0 removes it.
void SetFilterHoldMs(DWORD ms);

// Lines of the watchdog's log without their time prefixes.
std::vector<std::string> WatchdogLogLines();

// Whether the file can be opened for writing now (false on a sharing violation).
DWORD WriteOpenError(const std::string& path);
