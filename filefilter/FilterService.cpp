/*
 * Runs the filter as a Windows service. Body loads the rules, writes the status file, builds a
 * guard from the ini settings and stays in its Run until the stop event. A stop request reaches
 * the guard through m_guard, which is set only while the guard is in use.
 */
#include "FilterService.h"

#include "EventSink.h"
#include "FilterPaths.h"
#include "FilterTexts.h"
#include "Guard.h"
#include "RuleLoader.h"
#include "ServiceBase.h"

#include <atomic>
#include <thread>

namespace ff {

namespace {

std::string IniValue(const char* key)
{
    // Values longer than 255 bytes are cut to fit.
    char value[256] = {};
    GetPrivateProfileStringA(product::kIniSection, key, "", value, sizeof(value), product::kIniPath);
    return value;
}

class FilterService : public CServiceBase {
public:
    FilterService()
        : CServiceBase(kServiceName, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN, kStartWaitHintMs, kStopWaitHintMs) {}

protected:
    void Body() override
    {
        // Comes first because the guard and the hold thread both wait on this event.
        CreateStopEvent();
        WindowsEventSink events;
        HeldFiles held;
        const unsigned holdMs = ReadHoldSetting(HKEY_LOCAL_MACHINE, kParametersKey);
        policy::LoadedRules loaded = policy::LoadRules(kConfigFolder);
        // Must run before the rules are moved into the guard below. The files are kept open only
        // when a hold time is set.
        ReportAndWriteStatus(ReportLists(loaded, holdMs ? &held : nullptr), kStatusFile, events);

        std::vector<std::string> problems;
        // Problems in the settings are logged as warnings and do not stop the start.
        const guard::GuardSettings settings = guard::ReadGuardSettings(IniValue, problems);
        for (const std::string& problem : problems)
            events.Report(true, problem.c_str());
        guard::Guard guard(std::move(loaded.rules), settings, GuardPlaces(),
                           [&events](guard::GuardEvent kind, const std::string& text) { events.ReportGuard(kind, text.c_str()); });
        // Set before Start, so that a stop request during a long baseline can already wake the
        // guard.
        m_guard = &guard;
        // The baseline of a large site takes a while: every step tells the service control manager so.
        guard.Start([this] { ReportState(SERVICE_START_PENDING, kStartWaitHintMs); });
        ReportState(SERVICE_RUNNING, 0);

        // The test bed's hold: the rule files stay open a while, as the real filter holds them.
        std::thread release;
        if (holdMs)
            release = std::thread([&] {
                // Ends early when the service stops, so a long hold does not delay the stop.
                WaitForSingleObject(StopEvent(), holdMs);
                held.Release();
            });
        guard.Run(StopEvent());
        m_guard = nullptr;
        // The thread uses held by reference, so it must finish before Body returns.
        if (release.joinable())
            release.join();
        events.Report(false, text::kEventStopped);
        ReportState(SERVICE_STOPPED, 0, ExitCodeOfStop());
    }

    void OnStopRequested() override
    {
        // Reads the pointer once, so the test and the call use the same value even if Body clears
        // it in between.
        if (guard::Guard* running = m_guard)
            running->Wake();
    }

private:
    std::atomic<guard::Guard*> m_guard{nullptr};

    static guard::GuardPlaces GuardPlaces()
    {
        return {kBaselineFolder, kQuarantineFolder, kGuardLog, kStatusFile};
    }
};

} // namespace

unsigned ReadHoldSetting(HKEY root, const char* subKey)
{
    DWORD ms = 0, size = sizeof(ms);
    if (RegGetValueA(root, subKey, kHoldRuleFilesValue, RRF_RT_REG_DWORD, nullptr, &ms, &size) != ERROR_SUCCESS)
        return 0;
    // Caps the hold at one minute: 90000 gives 60000. A missing value or one of another type has
    // already given 0, which means no hold.
    return ms > kMaxHoldRuleFilesMs ? kMaxHoldRuleFilesMs : ms;
}

bool RunFilterService()
{
    FilterService service;
    return service.RunDispatcher();
}

} // namespace ff
