/*
 * Writes the filter's and the guard's reports to the Windows event log. Each report opens the
 * source, writes one event and closes it again, so no handle is kept between calls.
 */
#include "EventSink.h"

#include "FilterPaths.h"
#include "ProductMessages.h"

#include <windows.h>

namespace ff {

namespace {
// One event of the source qelFileMon, its whole text in the one insertion string.
void ReportOne(WORD type, DWORD id, const char* text)
{
    HANDLE source = RegisterEventSourceA(nullptr, kServiceName);
    // Without a source the report is dropped quietly; callers get no sign of it.
    if (!source)
        return;
    LPCSTR strings[] = {text};
    ReportEventA(source, type, 0, id, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}
}

void WindowsEventSink::Report(bool warning, const char* text)
{
    ReportOne(warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE, warning ? MSG_FILTER_WARNING : MSG_FILTER_INFO, text);
}

void WindowsEventSink::ReportGuard(guard::GuardEvent kind, const char* text)
{
    // Action and WouldAct are both information events, told apart by their message id.
    switch (kind) {
    case guard::GuardEvent::Action: ReportOne(EVENTLOG_INFORMATION_TYPE, MSG_GUARD_ACTION, text); break;
    case guard::GuardEvent::WouldAct: ReportOne(EVENTLOG_INFORMATION_TYPE, MSG_GUARD_AUDIT, text); break;
    case guard::GuardEvent::Error: ReportOne(EVENTLOG_ERROR_TYPE, MSG_GUARD_ERROR, text); break;
    }
}

} // namespace ff
