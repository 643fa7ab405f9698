/*
 * Runs the service code against a fake event log and a fake runtime, then checks the recorded
 * status reports and events. Most service tests run the body on a second thread while the test
 * thread plays the service control manager through SvcControl, and the recordings are read only
 * once the service code has returned. Single calls are replaced in the current API tables after
 * the fakes exist, to force failures. The last parts check AfxBeginThread with a real thread and
 * the recovery settings through a recorder of its own.
 */
#include "FakeEventLog.h"
#include "FakeRuntime.h"
#include "FilterKeeper.h"
#include "Recovery.h"
#include "ServiceRuntime.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Checks the whole status, so a field left over from an earlier report shows up too. The exit code
// defaults to 0 because only the failure tests expect another one.
void ExpectReport(const SERVICE_STATUS& s, DWORD state, DWORD accepted, DWORD checkPoint, DWORD waitHint,
                  DWORD exitCode = 0)
{
    EXPECT_EQ(s.dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(s.dwCurrentState, state);
    EXPECT_EQ(s.dwControlsAccepted, accepted);
    EXPECT_EQ(s.dwWin32ExitCode, exitCode);
    EXPECT_EQ(s.dwServiceSpecificExitCode, 0u);
    EXPECT_EQ(s.dwCheckPoint, checkPoint);
    EXPECT_EQ(s.dwWaitHint, waitHint);
}

// compare limits the count to the length of text, so a text shorter than the prefix simply does
// not match. The events are compared this way where the error code at their end cannot be known
// beforehand.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

TEST(ServiceRuntime, StartInterrogateAndStopReportTheStatesInOrder)
{
    FakeEventLog events;
    FakeRuntime runtime;
    std::thread service([] { ServiceEntry(0, nullptr); });
    ASSERT_TRUE(runtime.WaitForState(SERVICE_RUNNING));
    // SERVICE_RUNNING is reported before the keeper is started, so reaching that state does not
    // prove that the keeper runs yet. This allows 100 sleeps of 50 ms, about 5 s.
    for (int i = 0; i < 100 && !FakeRuntime::KeeperRuns(); ++i)
        Sleep(50);
    EXPECT_TRUE(FakeRuntime::KeeperRuns());
    EXPECT_EQ(std::string(IniPath()), OwnFolder() + "qelFileMon.ini");

    // Interrogating repeats the current state, which gives the second SERVICE_RUNNING report
    // below. The stop has to be sent before join, because the service body returns only after it.
    SvcControl(SERVICE_CONTROL_INTERROGATE);
    SvcControl(SERVICE_CONTROL_STOP);
    service.join();

    auto reports = runtime.Reports();
    ASSERT_EQ(reports.size(), 5u);
    // The starting value of the check point counter is not assumed, only that it is at least 1.
    // Pending reports take the next number and the others carry 0: if the first is 1, the
    // stop-pending report must carry 2, although two running reports lie between them.
    DWORD first = reports[0].dwCheckPoint;
    EXPECT_GE(first, 1u);
    ExpectReport(reports[0], SERVICE_START_PENDING, 0, first, 3000);
    ExpectReport(reports[1], SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 0, 0);
    ExpectReport(reports[2], SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 0, 0);
    // Stop stays among the accepted controls from the running report to the stopped one; only the
    // start-pending report accepts nothing.
    ExpectReport(reports[3], SERVICE_STOP_PENDING, SERVICE_ACCEPT_STOP, first + 1, 0);
    ExpectReport(reports[4], SERVICE_STOPPED, SERVICE_ACCEPT_STOP, 0, 0);

    auto logged = events.Events();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].type, EVENTLOG_INFORMATION_TYPE);
    EXPECT_TRUE(StartsWith(logged[0].strings[1], "SvcInit()...; GetLastError() = ")) << logged[0].strings[1];
    EXPECT_EQ(logged[1].type, EVENTLOG_INFORMATION_TYPE);
    EXPECT_TRUE(StartsWith(logged[1].strings[1], "SvcInit()...while return; GetLastError() = ")) << logged[1].strings[1];
}

TEST(ServiceRuntime, AnUnregisteredHandlerMeansOneErrorEventAndNoStatus)
{
    FakeEventLog events;
    FakeRuntime runtime;
    // Replaced after FakeRuntime is constructed, so that this call fails while the rest of the
    // fake stays in use. ERROR_INVALID_NAME is 123, the number expected in the event text. Without
    // a status handle there is nothing to report a state to, hence the empty list of reports.
    CurrentServiceControlApi().registerHandler = [](LPCSTR, LPHANDLER_FUNCTION) -> SERVICE_STATUS_HANDLE {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    };
    ServiceEntry(0, nullptr);
    EXPECT_TRUE(runtime.Reports().empty());
    auto logged = events.Events();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(logged[0].strings[1], "RegisterServiceCtrlHandler; GetLastError() = 123");
    EXPECT_FALSE(FakeRuntime::KeeperRuns());
}

TEST(ServiceRuntime, NoKeeperThreadMeansAnErrorEventAndStoppedWithoutWaiting)
{
    FakeEventLog events;
    FakeRuntime runtime;
    wd::CurrentRuntimeApi().beginThread = [](AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES) -> CWinThread* {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    };
    // Run on another thread so that a service that waits forever becomes a failed test after 20 s.
    // The future's destructor blocks until the thread ends, so leaving the test without the stop
    // below would hang it.
    auto done = std::async(std::launch::async, [] { SvcInit(); });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        SvcControl(SERVICE_CONTROL_STOP); // let the service thread go before failing
        done.wait();
        FAIL() << "SvcInit waited for a keeper that was never started";
    }
    auto reports = runtime.Reports();
    // SvcInit is called directly here, so the start-pending report seen through ServiceEntry is
    // missing and the list begins with SERVICE_RUNNING.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    // The error stops it with a Win32 exit code, so that the service control manager acts on it.
    ExpectReport(reports[1], SERVICE_STOPPED, SERVICE_ACCEPT_STOP, 0, 0, ERROR_NOT_ENOUGH_MEMORY);

    auto logged = events.Events();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].type, EVENTLOG_ERROR_TYPE);
    // ERROR_NOT_ENOUGH_MEMORY is 8; the same code must reach both the event text and the exit code
    // of the stopped report.
    EXPECT_EQ(logged[1].strings[1], "AfxBeginThread; GetLastError() = 8");
}

TEST(ServiceRuntime, ConcurrentReportsNeverShareOrReorderCheckPoints)
{
    FakeRuntime runtime;
    constexpr int kPerThread = 2000;
    auto pending = [] {
        for (int i = 0; i < kPerThread; ++i)
            SetSvcState(SERVICE_START_PENDING, 3000);
    };
    auto handler = [] {
        for (int i = 0; i < kPerThread; ++i)
            SvcControl(SERVICE_CONTROL_INTERROGATE);
    };
    // Makes the current state a pending one before any thread starts. Otherwise the interrogating
    // thread could run first and repeat some other state, which takes no check point.
    SetSvcState(SERVICE_START_PENDING, 3000);
    std::thread a(pending), b(pending), c(handler);
    a.join();
    b.join();
    c.join();

    auto reports = runtime.Reports();
    // Three threads with 2000 reports each, plus the one made above: 6001.
    ASSERT_EQ(reports.size(), 3u * kPerThread + 1);
    // Every report is a pending one (the handler repeats the current state) and takes the next
    // check point, in the order the reports were made.
    for (size_t i = 1; i < reports.size(); ++i) {
        ASSERT_EQ(reports[i].dwCurrentState, static_cast<DWORD>(SERVICE_START_PENDING));
        // Two threads taking the same number would show as a step of 0, and reports recorded out
        // of order as a step backwards or a gap.
        ASSERT_EQ(reports[i].dwCheckPoint, reports[i - 1].dwCheckPoint + 1) << "report " << i;
    }
}

TEST(AfxThread, RunsTheFunctionWithItsParameterAndPriority)
{
    // Shared with the new thread by address, so the test must not leave this frame before the
    // thread has finished with it.
    struct Probe {
        HANDLE done;
        int priority;
        int seen;
    } probe = {CreateEventA(nullptr, TRUE, FALSE, nullptr), 0, 0};
    CWinThread* thread = AfxBeginThread(
        [](LPVOID param) -> UINT {
            Probe* p = static_cast<Probe*>(param);
            p->priority = GetThreadPriority(GetCurrentThread());
            p->seen = 42;
            // Set last: once the wait below succeeds, both fields have been written and can be
            // read without a lock.
            SetEvent(p->done);
            return 0;
        },
        &probe, THREAD_PRIORITY_BELOW_NORMAL);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(probe.done, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.seen, 42);
    EXPECT_EQ(probe.priority, THREAD_PRIORITY_BELOW_NORMAL);
    CloseHandle(probe.done);

    // A null thread function must be refused with a null result instead of starting a thread.
    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

TEST(ServiceRuntime, AKeeperThatFailsStopsTheServiceWithAnError)
{
    FakeEventLog events;
    FakeRuntime runtime;
    // A keeper that meets an exception at once, as the real one hands it on.
    wd::CurrentRuntimeApi().keeper = [](LPVOID param) -> UINT {
        // Signalled first, as the real keeper does, because the start record may be used only
        // until this event is set.
        SetEvent(static_cast<KeeperStartRecord*>(param)->started);
        KeeperFailed("std::bad_alloc");
        return 1;
    };
    auto done = std::async(std::launch::async, [] { SvcInit(); });
    // No stop control is sent in this test, so the service can only end through KeeperFailed.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the service did not stop";

    auto reports = runtime.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    ExpectReport(reports[1], SERVICE_STOPPED, SERVICE_ACCEPT_STOP, 0, 0, 574);   // ERROR_UNHANDLED_EXCEPTION
    auto logged = events.Events();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[1].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(logged[1].strings[1], "FilterKeeper stopped by an exception: std::bad_alloc; GetLastError() = 574");
}

namespace {
// One recorded configuration call. The steps are copied because lpsaActions points into the
// caller's memory, which may be gone when the test looks; read steps, not that pointer.
struct RecoveryCall {
    DWORD level;
    SERVICE_FAILURE_ACTIONSA actions;
    std::vector<SC_ACTION> steps;
    BOOL onErrorStops = FALSE;
};
// Global because the recorder is a plain function pointer and has no parameter through which to
// receive a list.
std::vector<RecoveryCall> g_recovery;

BOOL WINAPI RecordRecovery(SC_HANDLE, DWORD level, LPVOID info)
{
    RecoveryCall call{level, {}, {}};
    // The level decides which structure info points to, so each cast is valid only in its own
    // branch.
    if (level == SERVICE_CONFIG_FAILURE_ACTIONS) {
        call.actions = *static_cast<SERVICE_FAILURE_ACTIONSA*>(info);
        call.steps.assign(call.actions.lpsaActions, call.actions.lpsaActions + call.actions.cActions);
    } else if (level == SERVICE_CONFIG_FAILURE_ACTIONS_FLAG) {
        call.onErrorStops = static_cast<SERVICE_FAILURE_ACTIONS_FLAG*>(info)->fFailureActionsOnNonCrashFailures;
    }
    g_recovery.push_back(call);
    return TRUE;
}
} // namespace

TEST(Recovery, AFailedWatchdogIsStartedAgainAfterAMinute)
{
    g_recovery.clear();
    // The real call is put back right after the one use and before any ASSERT, since a failed
    // ASSERT returns from the test and would leave the recorder in place. The handle is an
    // arbitrary number that the recorder ignores.
    wd::CurrentChangeServiceConfig2Call() = RecordRecovery;
    EXPECT_TRUE(wd::SetRestartOnFailure(reinterpret_cast<SC_HANDLE>(0x51)));
    wd::CurrentChangeServiceConfig2Call() = ChangeServiceConfig2A;

    ASSERT_EQ(g_recovery.size(), 2u);
    EXPECT_EQ(g_recovery[0].level, static_cast<DWORD>(SERVICE_CONFIG_FAILURE_ACTIONS));
    // The reset period is in seconds, the delays below in milliseconds: 86400 is one day, 60000 is
    // one minute.
    EXPECT_EQ(g_recovery[0].actions.dwResetPeriod, 86400u);
    EXPECT_EQ(g_recovery[0].actions.lpCommand, nullptr);
    EXPECT_EQ(g_recovery[0].actions.lpRebootMsg, nullptr);
    ASSERT_EQ(g_recovery[0].steps.size(), 3u);
    for (const SC_ACTION& step : g_recovery[0].steps) {
        EXPECT_EQ(step.Type, SC_ACTION_RESTART);
        EXPECT_EQ(step.Delay, 60000u);
    }
    // A stop with an error exit code (a keeper that failed) counts as a failure too.
    EXPECT_EQ(g_recovery[1].level, static_cast<DWORD>(SERVICE_CONFIG_FAILURE_ACTIONS_FLAG));
    EXPECT_TRUE(g_recovery[1].onErrorStops);
}
