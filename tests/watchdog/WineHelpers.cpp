/*
 * Helpers that start child processes, manage services and convert text for the tests. The service
 * functions open their own manager and service handles by name on each call and close them before
 * returning, so they share no state and can be called in any order. RemoveService builds on
 * WaitForServiceState, which polls ServiceState.
 */
#include "WineHelpers.h"

#include <vector>

int RunCaptured(const std::string& commandLine, std::string& output)
{
    output.clear();
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return -1;
    // The pipe is created with both ends inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writeEnd;
    startup.hStdError = nul;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes a writable buffer, so the command line is copied and terminated here.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent's copy of the write end must go before the read loop: while any write handle is
    // open, ReadFile waits for more data and would never report the end.
    CloseHandle(writeEnd);
    CloseHandle(nul);
    if (!started) {
        output = "CreateProcess failed " + std::to_string(GetLastError());
        CloseHandle(readEnd);
        return -1;
    }
    char buffer[4096];
    DWORD got = 0;
    // Read to the end before waiting for the process. A child with more output than the pipe holds
    // would block in its write, and the wait would never finish.
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::string OwnFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // "C:\t\a.exe" gives "C:\t\". Without a backslash rfind returns npos, npos + 1 is 0, and the
    // result is empty.
    return folder.substr(0, folder.rfind('\\') + 1);
}

DWORD ServiceState(const char* name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return 0;
    // 0 can stand for failure because the states of a service start at 1 (SERVICE_STOPPED).
    DWORD state = 0;
    if (SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS status = {};
        if (QueryServiceStatus(service, &status))
            state = status.dwCurrentState;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return state;
}

bool WaitForServiceState(const char* name, DWORD state, DWORD timeoutMs)
{
    // The state is read before the time is checked, so a timeout of 0 still reads once. Only the
    // sleeps are counted: with 250 the state is read at 0, 100, 200 and 300 before giving up.
    for (DWORD waited = 0;; waited += 100) {
        if (ServiceState(name) == state)
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep(100);
    }
}

void RemoveService(const char* name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return;
    if (SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS)) {
        SERVICE_STATUS status = {};
        // Stopped first because Windows only marks a running service for deletion, and its name
        // stays taken until it has ended. The deletion is requested even if the stop did not
        // finish in time.
        if (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED) {
            ControlService(service, SERVICE_CONTROL_STOP, &status);
            WaitForServiceState(name, SERVICE_STOPPED, 30000);
        }
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

bool InstallService(const char* name, const std::string& imagePath)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return false;
    std::string quoted = "\"" + imagePath + "\"";
    // Fails when a service of this name already exists, so call RemoveService first if an earlier
    // run may have left one.
    SC_HANDLE service = CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, quoted.c_str(), nullptr,
                                       nullptr, nullptr, nullptr, nullptr);
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return service != nullptr;
}

std::wstring FromGbk(const std::string& bytes)
{
    if (bytes.empty())
        return std::wstring();
    // The first call only measures and rejects invalid bytes by returning 0. The marker returned
    // then makes a comparison fail with a readable text. The byte count is passed explicitly, so
    // no terminator is counted: two double-byte characters, 4 bytes, give a length of 2.
    int length = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return L"<not GBK>";
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return text;
}
