/*
 * Registers automatic restarts for a service through a replaceable function pointer.
 */
#include "Recovery.h"

#include "Timing.h"

namespace wd {

ChangeServiceConfig2Call& CurrentChangeServiceConfig2Call()
{
    static ChangeServiceConfig2Call call = ChangeServiceConfig2A;
    return call;
}

bool SetRestartOnFailure(SC_HANDLE service)
{
    SC_ACTION restarts[kRestartActions];
    for (SC_ACTION& action : restarts)
        action = {SC_ACTION_RESTART, kRestartDelayMs};
    // The zeroed reboot message and command pointers leave those settings unchanged.
    SERVICE_FAILURE_ACTIONSA actions = {};
    actions.dwResetPeriod = kFailureCountResetSeconds;
    actions.cActions = kRestartActions;
    actions.lpsaActions = restarts;
    SERVICE_FAILURE_ACTIONS_FLAG onErrorStops = {TRUE};
    ChangeServiceConfig2Call call = CurrentChangeServiceConfig2Call();
    // Restart actions need a handle opened with SERVICE_START as well as SERVICE_CHANGE_CONFIG.
    if (!call(service, SERVICE_CONFIG_FAILURE_ACTIONS, &actions))
        return false;
    // Systems without the flag (and Wine) restart the service after a crash only.
    call(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &onErrorStops);
    // Success rests on the first call alone; the result of the flag call does not count.
    return true;
}

} // namespace wd
