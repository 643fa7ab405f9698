// Stands in for the service control manager's side of the runtime: records every status report;
// the keeper it starts only signals that it runs.
#pragma once
#include "ServiceRuntime.h"

#include <atomic>
#include <mutex>
#include <vector>

class FakeRuntime {
public:
    FakeRuntime();
    ~FakeRuntime();

    std::vector<SERVICE_STATUS> Reports();
    // Waits up to 5 s for a report of state.
    bool WaitForState(DWORD state);
    static bool KeeperRuns() { return s_keeperRuns; }

private:
    static BOOL Report(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS status);
    static UINT Keeper(LPVOID param);

    static std::atomic<bool> s_keeperRuns;
    static FakeRuntime* s_current;
    std::mutex m_lock;
    std::vector<SERVICE_STATUS> m_reports;
};
