#include "ProductHelpers.h"

#include "LogLines.h"

#include "TestFolders.h"

namespace {

class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ScHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SC_HANDLE m_handle;
};

bool QueryStatus(const char* name, SERVICE_STATUS_PROCESS& status)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager)
        return false;
    ScHandle service(OpenServiceA(manager.get(), name, SERVICE_QUERY_STATUS));
    DWORD needed = 0;
    return service && QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                           sizeof(status), &needed);
}

bool Control(const char* name, bool start)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(manager ? OpenServiceA(manager.get(), name, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS)
                             : nullptr);
    if (!service)
        return false;
    if (start) {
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

int RunAndWait(const std::string& commandLine, DWORD timeoutMs, std::string* output)
{
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (output && !CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return -1;
    if (readEnd)
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, output != nullptr, 0, nullptr, nullptr,
                                  &startup, &process);
    if (writeEnd)
        CloseHandle(writeEnd);
    if (!started) {
        if (readEnd)
            CloseHandle(readEnd);
        return -1;
    }
    CloseHandle(process.hThread);

    int result = kTimedOut;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (readEnd) {
            DWORD available = 0;
            while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
                char buffer[4096];
                DWORD got = 0;
                if (!ReadFile(readEnd, buffer, sizeof(buffer) < available ? sizeof(buffer) : available, &got, nullptr))
                    break;
                output->append(buffer, got);
            }
        }
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            result = static_cast<int>(code);
            break;
        }
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 1);
            break;
        }
    }
    if (readEnd) {
        char buffer[4096];
        DWORD got = 0, available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
               ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            output->append(buffer, got);
        CloseHandle(readEnd);
    }
    CloseHandle(process.hProcess);
    return result;
}

DWORD ServiceState(const char* name)
{
    SERVICE_STATUS_PROCESS status = {};
    return QueryStatus(name, status) ? status.dwCurrentState : 0;
}

DWORD ServiceProcessId(const char* name)
{
    SERVICE_STATUS_PROCESS status = {};
    return QueryStatus(name, status) ? status.dwProcessId : 0;
}

DWORD OpenServiceError(const char* name)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager)
        return GetLastError();
    ScHandle service(OpenServiceA(manager.get(), name, SERVICE_QUERY_STATUS));
    return service ? 0 : GetLastError();
}

bool WaitForServiceState(const char* name, DWORD state, DWORD timeoutMs)
{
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

std::string ServiceRegistryString(const char* name, const char* value)
{
    return MachineRegistryString(std::string("SYSTEM\\CurrentControlSet\\Services\\") + name, value);
}

DWORD ServiceRegistryDword(const char* name, const char* value)
{
    return MachineRegistryDword(std::string("SYSTEM\\CurrentControlSet\\Services\\") + name, value);
}

std::string EventSourceKey(const char* source)
{
    return std::string("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + source;
}

std::string MachineRegistryString(const std::string& key, const char* value, DWORD* type)
{
    char data[1024] = {};
    DWORD size = sizeof(data);
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     type, data, &size) != ERROR_SUCCESS)
        return "<missing>";
    return data;
}

DWORD MachineRegistryDword(const std::string& key, const char* value)
{
    DWORD data = 0xFFFFFFFF;
    DWORD size = sizeof(data);
    RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size);
    return data;
}

bool MachineKeyExists(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

void SetIniValue(const char* section, const char* key, const char* value)
{
    WritePrivateProfileStringA(section, key, value, kIni.c_str());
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

int IniInt(const char* key) { return static_cast<int>(GetPrivateProfileIntA("qelFileMon", key, -1, kIni.c_str())); }

std::vector<std::string> WatchdogLogLines()
{
    return LogLinesWithoutTime(ReadBytes(kWatchdogLog));
}

DWORD WriteOpenError(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}
