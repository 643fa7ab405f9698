/*
 * Tests when the keeper starts the filter, what it logs and how long it then sleeps, all on a
 * simulated clock. FakeWorld supplies the ticks, ini values, filter state and start result, and
 * records what the keeper does. The table runs one pass per case; the KeeperLoop tests run several
 * on the same world, where the clock and filter state carry over. No real time passes, so hours of
 * uptime take no time to test.
 */
#include "KeeperPolicy.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMinute = 60000;

// The keeper's surroundings with a clock that moves only when the keeper sleeps or starts.
struct FakeWorld : wd::KeeperWorld {
    // Milliseconds since the system started, in 32 bits as GetTickCount gives them; 0 means just
    // started.
    uint32_t tick = 0;
    // A key left out of the map counts as missing from the file, so the keeper gets its own
    // default.
    std::map<std::string, unsigned> ini;
    int filterState = wd::kFilterStopped;
    int startResult = 1;
    uint32_t startTakesMs = 0;

    int sleeps = 0;
    std::vector<uint32_t> startTicks;
    std::vector<std::string> log;

    uint32_t TickCount() override { return tick; }
    void SleepStep() override
    {
        // One step is one second, so 60 sleeps are a minute and 600 are ten.
        tick += 1000; // wraps like the system's tick count
        ++sleeps;
    }
    unsigned ReadIniUInt(const char* key, unsigned defaultValue) override
    {
        auto found = ini.find(key);
        return found == ini.end() ? defaultValue : found->second;
    }
    int QueryFilterState() override { return filterState; }
    int StartFilterService() override
    {
        // Notes when the start was asked for, before the time it takes is added.
        startTicks.push_back(tick);
        tick += startTakesMs;
        // A successful start leaves the filter running, so later passes find nothing to do. After
        // a failed one the state stays and the next check tries again.
        if (startResult == 1)
            filterState = wd::kFilterRunning;
        return startResult;
    }
    void WriteLogLine(const char* text) override { log.push_back(text); }
};

const std::vector<std::string> kNothing;
const std::vector<std::string> kStartedLines = {wd::logline::kTrying, wd::logline::kStarted};
const std::vector<std::string> kFailedLines = {wd::logline::kTrying, wd::logline::kFailed};

// One pass: the settings and surroundings it begins with, then the starts, log lines and sleeps
// expected. An empty optional means that the key is missing, which is not the same as 0.
struct PassCase {
    const char* name;
    std::optional<unsigned> autoRunTime;
    std::optional<unsigned> autoRun;
    uint32_t tick;
    int filterState;
    int startResult;
    uint32_t startTakesMs;
    int expectStarts;
    std::vector<std::string> expectLog;
    // 60 while the threshold is not yet passed, 600 once it is, whether or not a start was tried.
    int expectSleeps;
};

class KeeperPass : public ::testing::TestWithParam<PassCase> {};

} // namespace

TEST_P(KeeperPass, DecidesAndSleeps)
{
    const PassCase& c = GetParam();
    FakeWorld world;
    if (c.autoRunTime)
        world.ini[product::kIniAutoRunTime] = *c.autoRunTime;
    if (c.autoRun)
        world.ini[product::kIniAutoRun] = *c.autoRun;
    world.tick = c.tick;
    world.filterState = c.filterState;
    world.startResult = c.startResult;
    // A slow start can change the sleep that follows. From 0xFFFFFFFF - 1000, a start of 30000 ms
    // wraps the count to 28999, below the 300000 of 5 minutes, so that pass ends with 60 sleeps.
    world.startTakesMs = c.startTakesMs;

    // The pass checks first and sleeps afterwards: a tick exactly at the threshold gives no start,
    // even though the sleep carries the clock beyond it.
    wd::RunKeeperPass(world);

    EXPECT_EQ(static_cast<int>(world.startTicks.size()), c.expectStarts);
    EXPECT_EQ(world.log, c.expectLog);
    EXPECT_EQ(world.sleeps, c.expectSleeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, KeeperPass, ::testing::Values(
    // Threshold: "autoruntime" minutes, 5..60 used as they are, anything else as 20; strictly above.
    PassCase{"Time5JustAbove",       5u,  1u, 5 * kMinute + 1,  wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    PassCase{"Time5AtThreshold",     5u,  1u, 5 * kMinute,      wd::kFilterStopped, 1, 0, 0, kNothing, 60},
    PassCase{"Time60JustAbove",      60u, 1u, 60 * kMinute + 1, wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    PassCase{"Time60AtThreshold",    60u, 1u, 60 * kMinute,     wd::kFilterStopped, 1, 0, 0, kNothing, 60},
    PassCase{"Time4ActsAs20Early",   4u,  1u, 6 * kMinute,      wd::kFilterStopped, 1, 0, 0, kNothing, 60},
    PassCase{"Time4ActsAs20",        4u,  1u, 20 * kMinute + 1, wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    PassCase{"Time61ActsAs20",       61u, 1u, 21 * kMinute,     wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    PassCase{"Time0ActsAs20",        0u,  1u, 19 * kMinute,     wd::kFilterStopped, 1, 0, 0, kNothing, 60},
    PassCase{"TimeHugeActsAs20",     0xFFFFFFFBu, 1u, 20 * kMinute + 1, wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    PassCase{"TimeMissingIs20Early", {},  1u, 20 * kMinute,     wd::kFilterStopped, 1, 0, 0, kNothing, 60},
    PassCase{"TimeMissingIs20",      {},  1u, 20 * kMinute + 1, wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    // "autorun": exactly 1 acts; 0, 2 or a missing key leave the filter alone (still watching).
    PassCase{"AutoRun0",             5u,  0u, 30 * kMinute, wd::kFilterStopped, 1, 0, 0, kNothing, 600},
    PassCase{"AutoRun2",             5u,  2u, 30 * kMinute, wd::kFilterStopped, 1, 0, 0, kNothing, 600},
    PassCase{"AutoRunMissing",       5u,  {}, 30 * kMinute, wd::kFilterStopped, 1, 0, 0, kNothing, 600},
    // Filter states and start outcomes.
    PassCase{"FilterRunning",        5u,  1u, 30 * kMinute, wd::kFilterRunning, 1, 0, 0, kNothing, 600},
    PassCase{"StartFails",           5u,  1u, 30 * kMinute, wd::kFilterStopped, 0, 0, 1, kFailedLines, 600},
    PassCase{"FilterPending",        5u,  1u, 30 * kMinute, wd::kFilterOther,   0, 0, 1, kFailedLines, 600},
    PassCase{"FilterNotInstalled",   5u,  1u, 30 * kMinute, wd::kFilterUnknown, 0, 0, 1, kFailedLines, 600},
    // Unsigned ticks: above 2^31 is still far past the threshold.
    PassCase{"TickAboveSignedRange", 5u,  1u, 0x90000000u,  wd::kFilterStopped, 1, 0, 1, kStartedLines, 600},
    // A start that carries the tick count over the wrap leaves the keeper waiting again.
    PassCase{"StartAcrossTheWrap",   5u,  1u, 0xFFFFFFFFu - 1000, wd::kFilterStopped, 1, 30000, 1, kStartedLines, 60}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(KeeperLoop, FirstStartComesWithinAMinuteOfTheThreshold)
{
    FakeWorld world;
    world.ini[product::kIniAutoRunTime] = 5;
    world.ini[product::kIniAutoRun] = 1;
    // From 0 each waiting pass adds 60000. At 300000 the tick only equals the threshold, so the
    // start comes in the seventh pass, at 360000. The limit of 20 passes keeps a broken keeper
    // from looping for ever.
    for (int pass = 0; pass < 20 && world.startTicks.empty(); ++pass)
        wd::RunKeeperPass(world);
    ASSERT_EQ(world.startTicks.size(), 1u);
    EXPECT_GT(world.startTicks[0], 5 * kMinute);
    EXPECT_LE(world.startTicks[0], 6 * kMinute + 1000);
    EXPECT_EQ(world.log, kStartedLines);

    // Once it runs, later passes log nothing and check every ten minutes.
    world.sleeps = 0;
    wd::RunKeeperPass(world);
    wd::RunKeeperPass(world);
    EXPECT_EQ(world.startTicks.size(), 1u);
    EXPECT_EQ(world.log, kStartedLines);
    // Two passes of 600 sleeps each.
    EXPECT_EQ(world.sleeps, 1200);
}

TEST(KeeperLoop, SwitchTurnedOnWhileWatchingActsAtTheNextPass)
{
    FakeWorld world;
    world.tick = 30 * kMinute;
    // "autoruntime" is not set, so the default of 20 minutes applies; 30 minutes is already past
    // it.
    world.ini[product::kIniAutoRun] = 0;
    wd::RunKeeperPass(world);
    EXPECT_TRUE(world.log.empty());

    world.ini[product::kIniAutoRun] = 1;
    // The first pass slept 600 s, so this is minute 40. A start at exactly this tick shows that
    // the ini file is read again in each pass, before sleeping.
    uint32_t switchedAt = world.tick;
    wd::RunKeeperPass(world);
    ASSERT_EQ(world.startTicks.size(), 1u);
    EXPECT_EQ(world.startTicks[0], switchedAt);
    EXPECT_EQ(world.log, kStartedLines);
}

TEST(KeeperLoop, AfterTheTickWrapItWaitsOutTheThresholdAgain)
{
    FakeWorld world;
    // About five seconds before the 32-bit count wraps, which makes the system look long started.
    world.tick = 0xFFFFFFFFu - 5000;
    world.ini[product::kIniAutoRun] = 1;
    world.startResult = 0; // the filter stays stopped, so every check tries again
    wd::RunKeeperPass(world);
    ASSERT_EQ(world.startTicks.size(), 1u);

    // 600 s later the count has wrapped to about 595 s: below the default 20 minutes.
    world.sleeps = 0;
    wd::RunKeeperPass(world);
    EXPECT_EQ(world.startTicks.size(), 1u);
    EXPECT_EQ(world.sleeps, 60);

    // The count stands at 654999 here and grows by 60000 a pass. It first exceeds 1200000 at
    // 1254999, ten waiting passes later, which lies within the bounds below.
    for (int pass = 0; pass < 30 && world.startTicks.size() == 1; ++pass)
        wd::RunKeeperPass(world);
    ASSERT_EQ(world.startTicks.size(), 2u);
    EXPECT_GT(world.startTicks[1], 20 * kMinute);
    EXPECT_LE(world.startTicks[1], 21 * kMinute + 1000);
}

TEST(KeeperLoop, AnExceptionEndsTheLoopAndIsHandedOn)
{
    struct ThrowingWorld : FakeWorld {
        // Counts calls of QueryFilterState: the first two answer "running" and the third throws.
        int passesBeforeFailure = 3;
        int QueryFilterState() override
        {
            if (--passesBeforeFailure == 0)
                throw std::bad_alloc();
            return wd::kFilterRunning;
        }
    } world;
    world.tick = 30 * kMinute;
    world.ini[product::kIniAutoRun] = 1;
    // Static, so that the lambda can use it without a capture. It also survives a repeated run of
    // the test, hence the clear.
    static std::vector<std::string> failures;
    failures.clear();
    // RunKeeper loops until something throws, so its return alone shows that the exception ended
    // the loop.
    wd::RunKeeper(world, [](const char* what) { failures.push_back(what); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], std::bad_alloc().what());
    // Another query after the throw would have taken the counter below 0.
    EXPECT_EQ(world.passesBeforeFailure, 0) << "the passes before the failure ran as usual";
}
