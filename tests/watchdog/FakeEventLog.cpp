/*
 * Replaces the three event log calls with functions that record them. The constructor puts them
 * into the watchdog's call table and the destructor restores the Windows ones. The replacements
 * are static and find their object through g_current, so only one fake may exist at a time and it
 * must outlive the calls. A lock guards counters and events during those calls.
 */
#include "FakeEventLog.h"

#include "Texts.h"

#include <cstring>

namespace {
FakeEventLog* g_current = nullptr;
// A made-up handle, only ever compared, so that reports and closings with another handle can be
// noticed.
HANDLE const kSource = reinterpret_cast<HANDLE>(0x5eed);
}

FakeEventLog::FakeEventLog()
{
    g_current = this;
    wd::CurrentEventLogApi() = {Register, Report, Deregister};
}

FakeEventLog::~FakeEventLog()
{
    wd::CurrentEventLogApi() = wd::WindowsEventLogApi();
    g_current = nullptr;
}

std::vector<RecordedEvent> FakeEventLog::Events()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

HANDLE FakeEventLog::Register(LPCSTR server, LPCSTR source)
{
    std::lock_guard<std::mutex> lock(g_current->m_lock);
    // Counted before any refusal, so the tests see attempts, not successes.
    ++g_current->registrations;
    if (server || std::strcmp(source, product::kWatchdogService) != 0)
        return nullptr;
    if (g_current->failRegistrations > 0) {
        --g_current->failRegistrations;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(0); // as a successful call may do: the caller must not rely on the code surviving
    return kSource;
}

BOOL FakeEventLog::Report(HANDLE source, WORD type, WORD category, DWORD id, PSID user, WORD count, DWORD dataSize,
                          LPCSTR* strings, LPVOID data)
{
    std::lock_guard<std::mutex> lock(g_current->m_lock);
    RecordedEvent event{type, category, id, user != nullptr, dataSize != 0 || data != nullptr, {}};
    // Copies the texts, since the caller's buffers need not outlive the call.
    for (WORD i = 0; i < count; ++i)
        event.strings.push_back(strings[i]);
    // An event sent with another handle is dropped though the call still succeeds, so it shows up
    // as a missing event.
    if (source == kSource)
        g_current->m_events.push_back(event);
    return TRUE;
}

BOOL FakeEventLog::Deregister(HANDLE source)
{
    std::lock_guard<std::mutex> lock(g_current->m_lock);
    ++g_current->deregistrations;
    if (source != kSource)
        g_current->deregisteredWrongHandle = true;
    return TRUE;
}
