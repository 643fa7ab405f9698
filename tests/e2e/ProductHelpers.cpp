/*
 * Sets up and reads the installed product's state for the end-to-end tests: its ini file, stored
 * baseline, registry value and watchdog log. Nothing is kept between calls, so a test always sees
 * what the running services see.
 */
#include "ProductHelpers.h"

#include "LogLines.h"
#include "TestFolders.h"

// A null value removes the key.
void SetIniValue(const char* section, const char* key, const char* value)
{
    WritePrivateProfileStringA(section, key, value, kIni.c_str());
}

void ForgetStoredBaseline()
{
    for (const char* name : {"index.txt", "index.previous.txt", "stopped.txt", "deploy.txt", "accept.txt", "publish.txt",
                             "published.txt"})
        DeleteFileA((kInstallFolder + "\\Baseline\\" + name).c_str());
}

void SetFilterHoldMs(DWORD ms)
{
    const char key[] = "SYSTEM\\CurrentControlSet\\Services\\qelFileMon\\Parameters";
    if (!ms) {
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key, "TestHoldRuleFilesMs");
        return;
    }
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, key, "TestHoldRuleFilesMs", REG_DWORD, &ms, sizeof(ms));
}

// -1 tells a missing key from a stored 0.
int IniInt(const char* key) { return static_cast<int>(GetPrivateProfileIntA("qelFileMon", key, -1, kIni.c_str())); }

std::vector<std::string> WatchdogLogLines()
{
    return LogLinesWithoutTime(ReadBytes(kWatchdogLog));
}

DWORD WriteOpenError(const std::string& path)
{
    // No sharing is asked for, so any other open handle makes this fail. OPEN_EXISTING neither
    // creates nor empties the file.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}
