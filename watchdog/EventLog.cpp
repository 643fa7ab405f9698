/*
 * Writes events under the watchdog's source name by registering the source, reporting once and
 * deregistering it again. Every Windows call goes through one replaceable table. When the source
 * cannot be registered the event is dropped silently, so callers never learn of it.
 */
#include "EventLog.h"

#include "ProductMessages.h"
#include "Texts.h"

#include <cstdio>

namespace wd {

EventLogApi WindowsEventLogApi()
{
    return {RegisterEventSourceA, ReportEventA, DeregisterEventSource};
}

EventLogApi& CurrentEventLogApi()
{
    // One table for the whole process, returned by reference, so that a replacement made by a test
    // holds for all later events.
    static EventLogApi api = WindowsEventLogApi();
    return api;
}

} // namespace wd

namespace {

void ReportTrace(WORD type, const char* text)
{
    // Taken before our own calls can overwrite the code of the failure being reported.
    DWORD code = GetLastError();
    wd::EventLogApi& api = wd::CurrentEventLogApi();
    HANDLE source = api.registerSource(nullptr, product::kWatchdogService);
    if (!source)
        return;
    char message[1024];
    // Cut at 1023 characters, so a very long text loses the error code at its end. A null text is
    // written as an empty one.
    std::snprintf(message, sizeof(message), "%s; GetLastError() = %d", text ? text : "", static_cast<int>(code));
    LPCSTR strings[2] = {product::kWatchdogService, message};
    api.report(source, type, 0, MSG_WATCHDOG_TRACE, nullptr, 2, 0, strings, nullptr);
    api.deregisterSource(source);
}

} // namespace

void EventLogError(const char* text) { ReportTrace(EVENTLOG_ERROR_TYPE, text); }

void EventLogInfo(const char* text) { ReportTrace(EVENTLOG_INFORMATION_TYPE, text); }

void EventLogPathError()
{
    wd::EventLogApi& api = wd::CurrentEventLogApi();
    HANDLE source = api.registerSource(nullptr, product::kWatchdogService);
    // A failed registration is tried once more before the event is given up.
    if (!source)
        source = api.registerSource(nullptr, product::kWatchdogService);
    if (!source)
        return;
    LPCSTR strings[3] = {wd::events::kPathErrorModule, wd::events::kPathErrorText, ""};
    api.report(source, EVENTLOG_ERROR_TYPE, 0, MSG_WATCHDOG_NO_OWN_PATH, nullptr, 3, 0, strings, nullptr);
    api.deregisterSource(source);
}
