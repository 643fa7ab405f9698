// Runs the service body with recorded status reports and events from wherever this program is
// copied to, stops it once its keeper runs, and prints what happened:
//   keeper 0|1 / report STATE exit WIN32EXITCODE / event TYPE TEXT, one a line
#include "FakeEventLog.h"
#include "FakeRuntime.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <future>

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    FakeEventLog events;
    FakeRuntime runtime;
    auto body = std::async(std::launch::async, [] { SvcInit(); });
    while (body.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (FakeRuntime::KeeperRuns())
            SvcControl(SERVICE_CONTROL_STOP);
    }
    std::printf("keeper %d\n", FakeRuntime::KeeperRuns() ? 1 : 0);
    for (const auto& report : runtime.Reports())
        std::printf("report %lu exit %lu\n", report.dwCurrentState, report.dwWin32ExitCode);
    for (const auto& event : events.Events())
        std::printf("event %u %s\n", event.type, event.strings.size() > 1 ? event.strings[1].c_str() : "");
    return 0;
}
