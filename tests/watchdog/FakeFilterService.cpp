// Stands in for the file filter in the tests: a service named qelFileMon that reports running at
// once and stops on request.
#include "ServiceBase.h"

namespace {

class FakeFilter : public CServiceBase {
public:
    FakeFilter() : CServiceBase("qelFileMon", SERVICE_ACCEPT_STOP, 0, 0) {}

protected:
    void Body() override
    {
        CreateStopEvent();
        ReportState(SERVICE_RUNNING, 0);
        WaitForStop();
        ReportState(SERVICE_STOPPED, 0);
    }
};

} // namespace

int main()
{
    FakeFilter service;
    return service.RunDispatcher() ? 0 : 1;
}
