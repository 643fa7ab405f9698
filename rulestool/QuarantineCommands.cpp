// quarantine list, restore and purge: what the guard took away.
#include "Commands.h"

namespace rules {

int RunQuarantine(const ToolCommand&, Console& console)
{
    console.Err("quarantine: not built yet");
    return kExitError;
}

} // namespace rules
