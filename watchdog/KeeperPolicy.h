// What the filter keeper decides in one pass of its loop, apart from the Windows calls it acts
// through, so that a test can drive it with its own clock, ini values and filter states.
#pragma once
#include <cstdint>

namespace wd {

// Filter states as QueryFilterState reports them.
enum FilterState : int {
    kFilterUnknown = 0, // manager or service not opened, or status not read
    kFilterRunning = 1,
    kFilterStopped = 2,
    kFilterOther = 3, // pending or paused
};

class KeeperWorld {
public:
    virtual ~KeeperWorld() = default;
    virtual uint32_t TickCount() = 0;
    virtual void SleepStep() = 0; // one step of kKeeperSleepStepMs
    virtual unsigned ReadIniUInt(const char* key, unsigned defaultValue) = 0;
    virtual int QueryFilterState() = 0;
    virtual int StartFilterService() = 0;
    virtual void WriteLogLine(const char* text) = 0;
};

// autoruntime minutes as milliseconds of uptime, out-of-range values replaced by the default.
uint32_t KeeperThresholdMs(unsigned autoRunTimeMinutes);

// One pass: check (past the threshold), then 60 or 600 sleep steps.
void RunKeeperPass(KeeperWorld& world);

// Passes for ever. An exception ends them: its text goes to onFailure, and the loop returns.
void RunKeeper(KeeperWorld& world, void (*onFailure)(const char* what));

} // namespace wd
