/*
 * Polls a service until it leaves a pending state or the wait runs out.
 */
#include "ScHandle.h"

#include "Timing.h"

namespace wd {

bool WaitWhilePending(SC_HANDLE service, SERVICE_STATUS& status, DWORD pending)
{
    for (int sleeps = 0; status.dwCurrentState == pending;) {
        Sleep(kPollSleepMs);
        // With 30 sleeps there are at most 29 re-reads. Running out also returns true, so the
        // caller must still look at status.
        if (++sleeps == kMaxPendingSleeps)
            break;
        if (!QueryServiceStatus(service, &status))
            return false;
    }
    return true;
}

} // namespace wd
