#include "EventSink.h"

#include "FilterPaths.h"

#include <windows.h>

namespace ff {

void WindowsEventSink::Report(bool warning, const char* text)
{
    HANDLE source = RegisterEventSourceA(nullptr, kServiceName);
    if (!source)
        return;
    LPCSTR strings[] = {text};
    ReportEventA(source, warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE, 0, warning ? 2 : 1, nullptr, 1, 0,
                 strings, nullptr);
    DeregisterEventSource(source);
}

void WindowsEventSink::ReportGuard(guard::GuardEvent kind, const char* text)
{
    HANDLE source = RegisterEventSourceA(nullptr, kServiceName);
    if (!source)
        return;
    LPCSTR strings[] = {text};
    const WORD type = kind == guard::GuardEvent::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE;
    const DWORD id = kind == guard::GuardEvent::Action ? 3 : kind == guard::GuardEvent::WouldAct ? 4 : 5;
    ReportEventA(source, type, 0, id, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

} // namespace ff
