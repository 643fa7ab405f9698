// Event texts as Event Viewer makes them: the message of an event id from the program registered as
// its source's message file, filled in with the event's insertion strings.
#pragma once
#include <string>
#include <vector>

// The exact text; "<not loaded N>" or "<no message N>" with the Windows error code when there is
// none. The file is loaded as data only, like Event Viewer loads it; environment variables in its
// name are expanded, as Event Viewer expands a REG_EXPAND_SZ EventMessageFile.
std::string FormatEventMessage(const std::string& messageFile, unsigned long id,
                               const std::vector<const char*>& strings);
