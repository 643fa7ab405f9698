// The lines of the watchdog's log, read back by tests.
#pragma once
#include <string>
#include <vector>

// Every CR LF-ended line with its "YYYY-MM-DD HH:MM:SS - " prefix taken off; a line without the
// prefix comes back marked "<no time prefix> ", so that a test sees the fault.
std::vector<std::string> LogLinesWithoutTime(const std::string& content);
