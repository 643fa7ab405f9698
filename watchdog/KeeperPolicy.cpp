/*
 * Decides when the filter must be started again and how long to rest between checks, reaching the
 * system only through KeeperWorld.
 */
#include "KeeperPolicy.h"

#include "Texts.h"
#include "Timing.h"

#include <exception>

namespace wd {

uint32_t KeeperThresholdMs(unsigned autoRunTimeMinutes)
{
    // A setting of 0 or 3 becomes 20 minutes, so 1200000 ms; the largest accepted value, 60, gives
    // 3600000, which fits easily in 32 bits.
    if (autoRunTimeMinutes < kMinAutoRunTimeMin || autoRunTimeMinutes > kMaxAutoRunTimeMin)
        autoRunTimeMinutes = kDefaultAutoRunTimeMin;
    return autoRunTimeMinutes * kMsPerMinute;
}

void RunKeeperPass(KeeperWorld& world)
{
    uint32_t threshold = KeeperThresholdMs(world.ReadIniUInt(product::kIniAutoRunTime, kDefaultAutoRunTimeMin));
    // Unsigned 32-bit uptime: after the wrap the keeper waits out the threshold again.
    if (world.TickCount() > threshold) {
        // A missing autorun key reads as 0 and leaves the filter alone. Unknown, stopped and
        // pending states all lead to a start attempt.
        if (world.ReadIniUInt(product::kIniAutoRun, 0) == 1 && world.QueryFilterState() != kFilterRunning) {
            world.WriteLogLine(logline::kTrying);
            world.WriteLogLine(world.StartFilterService() == 1 ? logline::kStarted : logline::kFailed);
        }
    }
    int sleeps = world.TickCount() > threshold ? kKeeperWatchingSleeps : kKeeperWaitingSleeps;
    for (int i = 0; i < sleeps; ++i)
        world.SleepStep();
}

void RunKeeper(KeeperWorld& world, void (*onFailure)(const char* what))
{
    // The try encloses the loop, so the first exception ends all passes instead of skipping one.
    try {
        for (;;)
            RunKeeperPass(world);
    } catch (const std::exception& error) {
        onFailure(error.what());
    } catch (...) {
        onFailure("unknown exception");
    }
}

} // namespace wd
