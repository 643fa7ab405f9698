// The runner every test that starts a program relies on not to hang.
#include "ProgramRun.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(RunWithDeadline, GivesTheExitCodeAndBothOutputStreams)
{
    std::string output = "stale";
    EXPECT_EQ(RunWithDeadline("cmd /c exit 7", kProgramDeadlineMs, &output), 7);
    EXPECT_EQ(output, "");
    EXPECT_EQ(RunWithDeadline("cmd /c echo to-out& echo to-err 1>&2", kProgramDeadlineMs, &output), 0);
    EXPECT_NE(output.find("to-out"), std::string::npos) << output;
    EXPECT_NE(output.find("to-err"), std::string::npos) << output;
    EXPECT_EQ(RunWithDeadline("cmd /c exit 3", kProgramDeadlineMs), 3) << "without capture";
}

TEST(RunWithDeadline, AProgramThatCannotStartIsToldApart)
{
    std::string output;
    EXPECT_EQ(RunWithDeadline("C:\\no\\such\\program.exe", kProgramDeadlineMs, &output), kNotStarted);
    EXPECT_EQ(output.rfind("CreateProcess failed ", 0), 0u) << output;
}

TEST(RunWithDeadline, AProgramPastItsDeadlineIsEndedAndFailsTheTest)
{
    // ping writes into the pipe for a minute: the runner must neither wait for it nor block on
    // the pipe it keeps open.
    std::string output;
    int result = 0;
    const ULONGLONG start = GetTickCount64();
    EXPECT_NONFATAL_FAILURE(result = RunWithDeadline("ping -n 60 127.0.0.1", 1000, &output),
                            "did not end within 1000 ms and was ended");
    EXPECT_EQ(result, kTimedOut);
    EXPECT_LT(GetTickCount64() - start, 30000u) << "waited for the program instead of ending it";
}
