// Switching the file filter on and off and showing its state, through the ini switch that the
// watchdog reads and the filter's batch files; opening the product's web pages. The commands are
// button handlers shared by the main window and the editors.
#pragma once
#include "CString.h"

inline constexpr int kCommandLineSize = 260;

// Starts a command line (at most 259 bytes, in a writable buffer); with wait 1 returns only once
// the process has ended. Nonzero when the process was started, 0 when it could not be.
int RunProcess(char* commandLine, int wait);

// The shell, by its full path in the Windows folder (never found by search, which would try the
// program's own and the current folder first), with the page's address in double quotes.
CString PageCommandLine(const char* windowsFolder, const char* pathAndQuery);

// How the commands start their processes: RunProcess, unless a test looks on.
using ProcessLauncher = int (*)(char* commandLine, int wait);
ProcessLauncher& CurrentProcessLauncher();

void RestartFilter();
void StopFilter();
void ShowFilterStatus();
void OpenProductPage();
void OpenHelpPage();
