// Reports to the Windows event log under the source qelFileMonSvc. The Windows calls go through
// EventLogApi so that tests can see what would be reported (Wine's event log keeps nothing).
#pragma once
#include <windows.h>

namespace wd {

struct EventLogApi {
    HANDLE (*registerSource)(LPCSTR server, LPCSTR source);
    BOOL (*report)(HANDLE source, WORD type, WORD category, DWORD eventId, PSID user, WORD stringCount,
                   DWORD dataSize, LPCSTR* strings, LPVOID data);
    BOOL (*deregisterSource)(HANDLE source);
};

// The calls in use; the Windows ones unless a test has replaced them.
EventLogApi& CurrentEventLogApi();
EventLogApi WindowsEventLogApi();

} // namespace wd

// One event (error or information type), identifier 0xC0020001, with the strings "qelFileMonSvc"
// and "<text>; GetLastError() = <code>", the code being the caller's last-error code on entry.
void EventLogError(const char* text);
void EventLogInfo(const char* text);

// The error event 60001 for a program that cannot find its own path.
void EventLogPathError();
