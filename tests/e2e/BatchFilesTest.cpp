// The three batch files of the filter, run as the configuration program runs them: each ends by
// itself, load.bat (re)starts the service, unload.bat stops it, ShowStatus.bat shows both.
#include "ProductHelpers.h"
#include "ProgramRun.h"
#include "Services.h"

#include <gtest/gtest.h>

namespace {
const std::string kLoad = "C:\\OrviFileMon\\load.bat";
const std::string kUnload = "C:\\OrviFileMon\\unload.bat";
const std::string kShowStatus = "C:\\OrviFileMon\\ShowStatus.bat";
}

// The steps run in order and each starts from the state the one before left: stopped, stopped,
// running, running in a new process, stopped. Reordering them changes what each one proves.
TEST(BatchFiles, LoadStartsOrRestartsAndUnloadStopsFromEitherState)
{
    ASSERT_TRUE(StopServiceNow(kFilterService));
    struct {
        const char* what;
        const std::string& batch;
        DWORD state;
        bool newProcess;
    } steps[] = {
        {"unload.bat while stopped", kUnload, SERVICE_STOPPED, false},
        {"load.bat while stopped", kLoad, SERVICE_RUNNING, true},
        {"load.bat while running restarts it", kLoad, SERVICE_RUNNING, true},
        {"unload.bat while running", kUnload, SERVICE_STOPPED, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Read before the batch runs, because SERVICE_RUNNING alone cannot tell a restart from a
        // service that was never stopped.
        DWORD before = ServiceProcessId(kFilterService);
        // Only a batch that does not end in time fails here; its exit code is not checked
        // otherwise.
        ASSERT_NE(RunWithDeadline(step.batch, kProgramDeadlineMs), kTimedOut);
        EXPECT_TRUE(WaitForServiceState(kFilterService, step.state, kServiceDeadlineMs));
        if (step.newProcess) {
            // Both checks are needed: an ID that went from a running process to 0 would also
            // differ from the earlier one.
            EXPECT_NE(ServiceProcessId(kFilterService), 0u);
            EXPECT_NE(ServiceProcessId(kFilterService), before);
        }
    }
}

TEST(BatchFiles, ShowStatusShowsTheStateAndTheLoadedListsThenEnds)
{
    ASSERT_TRUE(StopServiceNow(kFilterService));
    ASSERT_TRUE(StartServiceNow(kFilterService));
    std::string shown;
    ASSERT_NE(RunWithDeadline(kShowStatus, kProgramDeadlineMs, &shown), kTimedOut);
    EXPECT_NE(shown.find("RUNNING"), std::string::npos) << shown;
    EXPECT_NE(shown.find("qelFileMon 文件监控服务：启动时加载的规则列表"), std::string::npos) << shown;
    EXPECT_NE(shown.find("C:\\OrviFileMon\\config\\FileMonChkDir.dat："), std::string::npos) << shown;

    ASSERT_TRUE(StopServiceNow(kFilterService));
    // Nothing from the first run's output may satisfy the search for STOPPED.
    shown.clear();
    ASSERT_NE(RunWithDeadline(kShowStatus, kProgramDeadlineMs, &shown), kTimedOut);
    EXPECT_NE(shown.find("STOPPED"), std::string::npos) << shown;
}
