// qelFileMonSvc: with a switch, installs, removes, starts or stops itself as a service; without
// one, runs as the service. The exit status is 0 in every case.
#include "AfxWinInit.h"
#include "CommandLine.h"
#include "ConsoleCommands.h"
#include "EventLog.h"
#include "ServiceRuntime.h"
#include "Texts.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

int main(int argc, char** argv)
{
    // Messages carry their own CR LF; text mode would turn each into CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);

    if (!AfxWinInit(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), 0)) {
        std::fputs(wd::console::kInitFailed, stdout);
        return 0;
    }
    if (argc > 1) {
        if (!argv[1]) {
            std::fputs(wd::console::kArgvNull, stdout);
            std::fflush(stdout);
        } else {
            switch (wd::ParseSwitch(argv[1])) {
            case wd::Switch::install: CmdInstall(); return 0;
            case wd::Switch::uninstall: CmdUninstall(); return 0;
            case wd::Switch::start: CmdStart(); return 0;
            case wd::Switch::stop: CmdStop(); return 0;
            case wd::Switch::none: break;
            }
        }
    }
    if (!RunWatchdogService())
        EventLogError(wd::events::kDispatcherFailed);
    return 0;
}
