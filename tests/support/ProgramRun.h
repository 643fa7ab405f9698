// Programs and batch files that a test runs and waits for, each with a deadline: one that does not
// end in time is ended and fails the test, so that no test hangs on it.
#pragma once
#include <windows.h>

#include <string>

// How long a program or batch file that must end by itself may take.
inline constexpr DWORD kProgramDeadlineMs = 120000;

inline constexpr int kNotStarted = -1;
inline constexpr int kTimedOut = -2;

// Runs a command line and waits for it at most timeoutMs. Returns its exit code, kNotStarted when
// it could not start, or kTimedOut when it had to be ended. With output: what it wrote to its
// standard output and error (its input is NUL); without, it writes where this program does.
int RunWithDeadline(const std::string& commandLine, DWORD timeoutMs, std::string* output = nullptr);
// The same with a wide command line, for names no code page holds.
int RunWideWithDeadline(const std::wstring& commandLine, DWORD timeoutMs, std::string* output = nullptr);
