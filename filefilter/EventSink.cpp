#include "EventSink.h"

#include "FilterPaths.h"
#include "ProductMessages.h"

#include <windows.h>

namespace ff {

void WindowsEventSink::Report(bool warning, const char* text)
{
    HANDLE source = RegisterEventSourceA(nullptr, kServiceName);
    if (!source)
        return;
    LPCSTR strings[] = {text};
    ReportEventA(source, warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE, 0,
                 warning ? MSG_FILTER_WARNING : MSG_FILTER_INFO, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

} // namespace ff
