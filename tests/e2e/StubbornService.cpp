// Takes the filter service's place in a test of what the installer and the uninstaller do with a
// service that does not stop: it reports stop pending on a stop, and never stops.
#include "ServiceBase.h"

namespace {

class StubbornService : public CServiceBase {
public:
    StubbornService() : CServiceBase("qelFileMon", SERVICE_ACCEPT_STOP, 0, 0) {}

protected:
    void Body() override
    {
        CreateStopEvent();
        ReportState(SERVICE_RUNNING, 0);
        WaitForStop();
        Sleep(INFINITE);
    }
};

} // namespace

int main()
{
    StubbornService service;
    return service.RunDispatcher() ? 0 : 1;
}
