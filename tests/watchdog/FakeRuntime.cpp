/*
 * Replaces the service control calls and the keeper thread's function, so that the runtime can be
 * run without a service control manager. Status reports are collected under a lock, because the
 * tests read them while other threads report. The replacements reach the object through s_current,
 * so only one may exist at a time and it must outlive the threads that report.
 */
#include "FakeRuntime.h"

#include "FilterKeeper.h"

std::atomic<bool> FakeRuntime::s_keeperRuns{false};
FakeRuntime* FakeRuntime::s_current = nullptr;

FakeRuntime::FakeRuntime()
{
    s_current = this;
    // The flag is static and would otherwise keep the value of an earlier test.
    s_keeperRuns = false;
    ServiceControlApi& control = CurrentServiceControlApi();
    control.registerHandler = [](LPCSTR, LPHANDLER_FUNCTION) { return reinterpret_cast<SERVICE_STATUS_HANDLE>(0x51); };
    control.reportStatus = Report;
    wd::CurrentRuntimeApi().keeper = Keeper;
}

FakeRuntime::~FakeRuntime()
{
    wd::CurrentRuntimeApi() = wd::WindowsRuntimeApi();
    CurrentServiceControlApi() = WindowsServiceControlApi();
    s_current = nullptr;
}

BOOL FakeRuntime::Report(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS status)
{
    // A real report is a call into the service control manager: give other threads their chance.
    SERVICE_STATUS copy = *status;
    // The copy is made before yielding, so a change to *status by another thread meanwhile does
    // not alter the record.
    SwitchToThread();
    std::lock_guard<std::mutex> lock(s_current->m_lock);
    s_current->m_reports.push_back(copy);
    return TRUE;
}

UINT FakeRuntime::Keeper(LPVOID param)
{
    s_keeperRuns = true;
    // Signals the start as the runtime's start record asks, then returns at once without any
    // keeper work.
    SetEvent(static_cast<KeeperStartRecord*>(param)->started);
    return 0;
}

std::vector<SERVICE_STATUS> FakeRuntime::Reports()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reports;
}

bool FakeRuntime::WaitForState(DWORD state)
{
    // Searches all reports so far, so a state that has already passed still counts.
    for (int i = 0; i < 100; ++i) {
        for (const auto& report : Reports())
            if (report.dwCurrentState == state)
                return true;
        Sleep(50);
    }
    return false;
}
