#include "FilterService.h"

#include "EventSink.h"
#include "FilterPaths.h"
#include "FilterTexts.h"
#include "RuleLoader.h"
#include "ServiceBase.h"

namespace ff {

namespace {

class FilterService : public CServiceBase {
public:
    FilterService()
        : CServiceBase(kServiceName, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN, kStartWaitHintMs, kStopWaitHintMs) {}

protected:
    void Body() override
    {
        CreateStopEvent();
        WindowsEventSink events;
        HeldFiles held;
        unsigned holdMs = ReadHoldSetting(HKEY_LOCAL_MACHINE, kParametersKey);
        LoadAndReport(kConfigFolder, kStatusFile, events, holdMs ? &held : nullptr);
        ReportState(SERVICE_RUNNING, 0);

        if (holdMs) {
            WaitForSingleObject(StopEvent(), holdMs);
            held.Release();
        }
        WaitForStop();
        events.Report(false, text::kEventStopped);
        ReportState(SERVICE_STOPPED, 0, ExitCodeOfStop());
    }
};

} // namespace

unsigned ReadHoldSetting(HKEY root, const char* subKey)
{
    DWORD ms = 0, size = sizeof(ms);
    if (RegGetValueA(root, subKey, kHoldRuleFilesValue, RRF_RT_REG_DWORD, nullptr, &ms, &size) != ERROR_SUCCESS)
        return 0;
    return ms > kMaxHoldRuleFilesMs ? kMaxHoldRuleFilesMs : ms;
}

bool RunFilterService()
{
    FilterService service;
    return service.RunDispatcher();
}

} // namespace ff
