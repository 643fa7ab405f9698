/*
 * The narrow entry point converts its command line and hands it to the wide one, which does the
 * work. That one starts the program, then alternates between emptying the output pipe and waiting
 * 50 ms for the end, until the program exits or the deadline passes. The pipe has to be emptied
 * while waiting, because a program blocked on a full pipe would never end.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

namespace {

// Takes what the program has written so far without blocking: a full pipe would stop it.
void TakeAvailable(HANDLE readEnd, std::string& output)
{
    DWORD available = 0;
    // Peeking fails once the pipe is empty and all its write ends are closed, which ends the loop
    // too. Reading no more than the peeked count keeps ReadFile from waiting.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        const DWORD wanted = available < sizeof(buffer) ? available : static_cast<DWORD>(sizeof(buffer));
        DWORD got = 0;
        if (!ReadFile(readEnd, buffer, wanted, &got, nullptr) || !got)
            return;
        output.append(buffer, got);
    }
}

} // namespace

int RunWithDeadline(const std::string& commandLine, DWORD timeoutMs, std::string* output)
{
    std::wstring wide(commandLine.size(), L'\0');
    // The wide text never needs more units than the narrow one has bytes, so the buffer is large
    // enough; the resize then cuts it to the real length.
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, commandLine.data(), static_cast<int>(commandLine.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    return RunWideWithDeadline(wide, timeoutMs, output);
}

int RunWideWithDeadline(const std::wstring& commandLine, DWORD timeoutMs, std::string* output)
{
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr, nul = INVALID_HANDLE_VALUE;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (output) {
        output->clear();
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return kNotStarted;
        // Both ends were created inheritable; the child needs just the write end.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nul;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::wstring line = commandLine;
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, output != nullptr, 0, nullptr, nullptr,
                                        &startup, &process);
    // Kept now, since the CloseHandle calls below could change it.
    const DWORD startError = GetLastError();
    // The child has its own copy; while this one stayed open, the pipe would not report its end.
    if (writeEnd)
        CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started) {
        if (output) {
            *output = "CreateProcess failed " + std::to_string(startError);
            CloseHandle(readEnd);
        }
        return kNotStarted;
    }
    CloseHandle(process.hThread);

    int result = kTimedOut;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (output)
            TakeAvailable(readEnd, *output);
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            result = static_cast<int>(code);
            break;
        }
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
            ADD_FAILURE() << std::string(commandLine.begin(), commandLine.end()) << " did not end within " << timeoutMs << " ms and was ended";
            break;
        }
    }
    if (output) {
        // Picks up what was written between the last round and the end of the process.
        TakeAvailable(readEnd, *output);
        CloseHandle(readEnd);
    }
    CloseHandle(process.hProcess);
    return result;
}
