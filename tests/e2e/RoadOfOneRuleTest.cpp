// One rule from the strict editor to the running filter, the filter kept running by the watchdog
// while protection is on, and left stopped once it is switched off.
#include "CqelFileMonConfigDlg.h"
#include "DialogDriver.h"
#include "DriveDevices.h"
#include "KeeperUptime.h"
#include "MessageBoxCatcher.h"
#include "ProductHelpers.h"
#include "ProgramRun.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char kAskSave[] = "确定保存配置文件吗？";
const char kSaved[] = "保存完成！\r\n\r\n\r\n请点“重启文件监控”，新的配置即可生效。";
const char kAskRestart[] = "确定重启文件监控吗？";
const char kAskStop[] = "确定停止文件监控吗？";
const std::vector<std::string> kKeeperStartedIt = {"服务“qelFileMon”未启动，尝试启动……", "启动服务“qelFileMon”成功"};

// Opens the strict editor, presses one button and answers every box with Yes; the boxes' texts.
std::vector<std::string> PressInStrictEditor(int button, const char* monitoredDirs = nullptr)
{
    MessageBoxCatcher boxes({IDYES, IDYES});
    CqelFileMonConfigDlg dialog;
    RunDialog(dialog, [&](HWND h) {
        if (monitoredDirs)
            SetText(h, 1002, monitoredDirs);
        Click(h, button);
    });
    std::vector<std::string> texts;
    for (const CaughtBox& box : boxes.Boxes())
        texts.push_back(box.text);
    return texts;
}

// A start of the watchdog makes its keeper look at once; after that it looks every ten minutes.
void RestartWatchdog()
{
    ASSERT_NE(RunWithDeadline("\"" + kWatchdogExe + "\" /stop", kProgramDeadlineMs), kTimedOut);
    ASSERT_TRUE(WaitForServiceState(kWatchdogService, SERVICE_STOPPED, kServiceDeadlineMs));
    ASSERT_NE(RunWithDeadline("\"" + kWatchdogExe + "\" /start", kProgramDeadlineMs), kTimedOut);
    ASSERT_TRUE(WaitForServiceState(kWatchdogService, SERVICE_RUNNING, kServiceDeadlineMs));
}

std::vector<std::string> NewLogLines(size_t seen, size_t wanted)
{
    const ULONGLONG deadline = GetTickCount64() + kServiceDeadlineMs;
    std::vector<std::string> lines = WatchdogLogLines();
    while (lines.size() < seen + wanted && GetTickCount64() < deadline) {
        Sleep(200);
        lines = WatchdogLogLines();
    }
    return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(seen, lines.size())), lines.end());
}

} // namespace

TEST(RoadOfOneRule, SavedRestartedKeptRunningAndStopped)
{
    const std::string device = DeviceOfDrive('d');
    ASSERT_FALSE(device.empty()) << "d: has no volume device name in this prefix";
    ASSERT_TRUE(StopServiceNow(kFilterService));
    RemoveTree(kConfigFolder);   // no list saved before
    MakeFolders(kConfigFolder);
    ASSERT_TRUE(StartServiceNow(kFilterService));
    const DWORD filterBefore = ServiceProcessId(kFilterService);
    SetIniValue("qelFileMon", "autoruntime", "5");

    // The administrator saves the strict list.
    std::vector<std::string> boxes = PressInStrictEditor(1007, "d:\\home\\web1\\wwwroot");
    ASSERT_EQ(boxes, (std::vector<std::string>{kAskSave, kSaved}));
    CString stored;
    ASSERT_EQ(LoadRuleList(kStrictMonitoredDirs.path, 200, 0, &stored), 1);
    EXPECT_EQ(stored.Bytes(), device + "home\\web1\\wwwroot\r\n");
    EXPECT_EQ(ServiceProcessId(kFilterService), filterBefore) << "a save alone must not touch the filter";

    // ... and restarts the filter.
    boxes = PressInStrictEditor(1009);
    ASSERT_EQ(boxes, std::vector<std::string>{kAskRestart});
    EXPECT_EQ(IniInt("autorun"), 1);
    ASSERT_TRUE(WaitForServiceState(kFilterService, SERVICE_RUNNING, kServiceDeadlineMs));
    EXPECT_NE(ServiceProcessId(kFilterService), filterBefore) << "load.bat did not restart the filter";
    const std::string status = ReadBytes(kStatusFile);
    const std::string rule = "    d:\\home\\web1\\wwwroot    [" + device + "home\\web1\\wwwroot]\r\n";
    EXPECT_NE(status.find(std::string(kStrictMonitoredDirs.path) + "：1 条\r\n" + rule), std::string::npos) << status;
    // The editor saved its other three lists empty; the other modes' lists were never saved.
    for (const RuleFile* file : kAllRuleFiles) {
        std::string line = std::string(file->path) + "：";
        if (file == &kStrictMonitoredDirs)
            continue;
        bool strict = file == &kStrictAllowedTypes || file == &kStrictAllowedDirs || file == &kStrictAllowedDirTypes;
        line += strict ? "0 条（空列表）\r\n" : "文件缺失\r\n";
        EXPECT_NE(status.find(line), std::string::npos) << line << "\nin:\n" << status;
    }

    const bool keeperCanAct = KeeperCanAct();
    if (keeperCanAct) {
        // Stopped behind the program's back: the watchdog starts it again and logs it.
        size_t seen = WatchdogLogLines().size();
        ASSERT_NE(RunWithDeadline("sc stop qelFileMon", kProgramDeadlineMs), kTimedOut);
        ASSERT_TRUE(WaitForServiceState(kFilterService, SERVICE_STOPPED, kServiceDeadlineMs));
        RestartWatchdog();
        EXPECT_TRUE(WaitForServiceState(kFilterService, SERVICE_RUNNING, 2 * kServiceDeadlineMs));
        EXPECT_EQ(NewLogLines(seen, 2), kKeeperStartedIt);
    }

    // The administrator stops the filter: the switch is off and the watchdog leaves it stopped.
    boxes = PressInStrictEditor(1001);
    ASSERT_EQ(boxes, std::vector<std::string>{kAskStop});
    EXPECT_EQ(IniInt("autorun"), 0);
    EXPECT_TRUE(WaitForServiceState(kFilterService, SERVICE_STOPPED, kServiceDeadlineMs));
    if (!keeperCanAct)
        GTEST_SKIP() << kKeeperWouldNotActYet << ", so its part of the road was not checked";
    size_t seen = WatchdogLogLines().size();
    RestartWatchdog();
    Sleep(5000);   // the keeper's first look follows its start at once
    EXPECT_EQ(ServiceState(kFilterService), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(WatchdogLogLines().size(), seen);
}
