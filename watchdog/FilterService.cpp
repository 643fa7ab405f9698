/*
 * Reads the state of the filter service and starts it when it is stopped. Each call opens fresh
 * handles, which ScHandle closes on every return path, and nothing is kept between calls. Failures
 * come back only as kFilterUnknown or 0, without a message.
 */
#include "FilterService.h"

#include "KeeperPolicy.h"
#include "ScHandle.h"
#include "Texts.h"

using wd::ScHandle;

int QueryFilterState()
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return wd::kFilterUnknown;
    ScHandle service(OpenServiceA(manager.get(), product::kFilterService, SERVICE_ALL_ACCESS));
    if (!service)
        return wd::kFilterUnknown;
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service.get(), &status))
        return wd::kFilterUnknown;
    switch (status.dwCurrentState) {
    case SERVICE_RUNNING:
        return wd::kFilterRunning;
    case SERVICE_STOPPED:
        return wd::kFilterStopped;
    // Covers the pending and paused states, which are neither running nor stopped.
    default:
        return wd::kFilterOther;
    }
}

int StartFilterService()
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return 0;
    ScHandle service(OpenServiceA(manager.get(), product::kFilterService, SERVICE_ALL_ACCESS));
    if (!service)
        return 0;
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service.get(), &status))
        return 0;
    // A service that already runs counts as success. Any other state but stopped gives 0 without a
    // start attempt.
    if (status.dwCurrentState == SERVICE_RUNNING)
        return 1;
    if (status.dwCurrentState != SERVICE_STOPPED)
        return 0;
    if (!StartServiceA(service.get(), 0, nullptr))
        return 0;
    if (!QueryServiceStatus(service.get(), &status))
        return 0;
    if (!wd::WaitWhilePending(service.get(), status, SERVICE_START_PENDING))
        return 0;
    // The wait can end with the service still pending or stopped again, so only this fresh reading
    // decides.
    if (!QueryServiceStatus(service.get(), &status))
        return 0;
    return status.dwCurrentState == SERVICE_RUNNING ? 1 : 0;
}
