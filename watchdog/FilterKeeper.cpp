/*
 * Connects the keeper loop in RunKeeper to Windows: WindowsKeeperWorld supplies its clock, sleep,
 * settings, service calls and log. The thread entry first releases its starter, then stays in the
 * loop, which receives KeeperFailed as its failure callback.
 */
#include "FilterKeeper.h"

#include "FilterService.h"
#include "KeeperPolicy.h"
#include "LogWriter.h"
#include "ServiceRuntime.h"
#include "Texts.h"
#include "Timing.h"

namespace {

class WindowsKeeperWorld : public wd::KeeperWorld {
public:
    // Wraps to 0 after about 49.7 days, so compare times only by unsigned difference.
    uint32_t TickCount() override { return GetTickCount(); }
    void SleepStep() override { Sleep(wd::kKeeperSleepStepMs); }
    unsigned ReadIniUInt(const char* key, unsigned defaultValue) override
    {
        return GetPrivateProfileIntA(product::kIniSection, key, static_cast<INT>(defaultValue), IniPath());
    }
    // The :: is needed; without it the method would call itself.
    int QueryFilterState() override { return ::QueryFilterState(); }
    int StartFilterService() override { return ::StartFilterService(); }
    void WriteLogLine(const char* text) override { WriteLog(text, "", product::kWatchdogLogFileName, wd::kKeeperLogLimit); }
};

} // namespace

UINT FilterKeeper(LPVOID param)
{
    // The record lives in the starter's frame: signal and never touch it again.
    SetEvent(static_cast<KeeperStartRecord*>(param)->started);
    WindowsKeeperWorld world;
    wd::RunKeeper(world, KeeperFailed);
    return 1;
}
