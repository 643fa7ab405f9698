// The texts that tell what the filter loaded: the status file and the event-log message.
#pragma once
#include "CString.h"
#include "RuleLists.h"

#include <vector>

namespace ff {

// The status file: a summary, then per list its file, entry count or what was wrong, and its
// entries in drive form. startedAt: "YYYY-MM-DD HH:MM:SS".
CString FormatStatus(const std::vector<ListReport>& lists, const char* startedAt);

// The event-log message; problems is set when a list was missing, unreadable or damaged.
CString FormatLoadEvent(const std::vector<ListReport>& lists, bool& problems);

} // namespace ff
