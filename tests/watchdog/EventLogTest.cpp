/*
 * Checks what the event log functions hand to Windows, with FakeEventLog standing in for the three
 * calls. A test creates the fake, sets the last error where it matters, calls the function and
 * then reads the recorded events and counters. The fake has to exist before the call, or the
 * report would go to the real event log.
 */
#include "EventLog.h"
#include "FakeEventLog.h"
#include "GbkText.h"

#include <gtest/gtest.h>

TEST(EventLog, ErrorAndInfoCarryTheTextAndTheCallersErrorCode)
{
    FakeEventLog log;
    SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    EventLogError("StartServiceCtrlDispatcher");
    // The code is set just before each call because the report takes it from the thread's last
    // error.
    SetLastError(2);
    EventLogInfo("SvcInit()...");

    auto events = log.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(events[1].type, EVENTLOG_INFORMATION_TYPE);
    for (const auto& event : events) {
        EXPECT_EQ(event.category, 0);
        EXPECT_EQ(event.id, 0xC0020001u);
        EXPECT_FALSE(event.hasUser);
        EXPECT_FALSE(event.hasData);
        ASSERT_EQ(event.strings.size(), 2u);
        EXPECT_EQ(event.strings[0], "qelFileMonSvc");
    }
    // 1063 is ERROR_FAILED_SERVICE_CONTROLLER_CONNECT. The fake's registration resets the last
    // error to 0, so this passes only if the code is read before registering.
    EXPECT_EQ(events[0].strings[1], "StartServiceCtrlDispatcher; GetLastError() = 1063");
    EXPECT_EQ(events[1].strings[1], "SvcInit()...; GetLastError() = 2");
    EXPECT_EQ(log.registrations, 2);
    // Each report opens the source and closes it again; none is kept open between calls.
    EXPECT_EQ(log.deregistrations, 2);
    EXPECT_FALSE(log.deregisteredWrongHandle);
}

TEST(EventLog, AnOverlongTextIsCutTo1023Bytes)
{
    FakeEventLog log;
    std::string text(2000, 'x');
    SetLastError(0);
    EventLogInfo(text.c_str());
    auto events = log.Events();
    ASSERT_EQ(events.size(), 1u);
    // The cut applies to the finished text, so with 2000 characters the "; GetLastError()" part is
    // lost as well.
    EXPECT_EQ(events[0].strings[1], std::string(1023, 'x'));
}

TEST(EventLog, NothingIsReportedWhenTheSourceCannotBeRegistered)
{
    FakeEventLog log;
    log.failRegistrations = 1;
    EventLogError("RegisterServiceCtrlHandler");
    EXPECT_TRUE(log.Events().empty());
    EXPECT_EQ(log.registrations, 1);
    // The failed registration gave no handle, so there is nothing to close.
    EXPECT_EQ(log.deregistrations, 0);
}

TEST(EventLog, PathErrorTriesTheRegistrationTwice)
{
    {
        FakeEventLog log;
        // The first attempt is refused and the second succeeds: two registrations, one event and
        // one deregistration.
        log.failRegistrations = 1;
        EventLogPathError();
        auto events = log.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
        EXPECT_EQ(events[0].id, 60001u);
        EXPECT_EQ(events[0].category, 0);
        ASSERT_EQ(events[0].strings.size(), 3u);
        EXPECT_EQ(events[0].strings[0], "qelFileMonSvc.exe");
        EXPECT_EQ(FromGbk(events[0].strings[1]),
                  L"函数 GetModuleFileName(NULL, szPathTemp, sizeof(szPathTemp)) 失败！");
        EXPECT_EQ(events[0].strings[2], "");
        EXPECT_EQ(log.registrations, 2);
        EXPECT_EQ(log.deregistrations, 1);
    }
    {
        FakeEventLog log;
        // Both attempts are refused. The count of 2 below shows that there is no third.
        log.failRegistrations = 2;
        EventLogPathError();
        EXPECT_TRUE(log.Events().empty());
        EXPECT_EQ(log.registrations, 2);
        EXPECT_EQ(log.deregistrations, 0);
    }
}
