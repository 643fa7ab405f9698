// Installing over the running product, and the silent uninstaller: no service and no program
// left, the rule lists kept unless asked. Runs last: it takes the product away.
#include "ProductHelpers.h"
#include "ProgramRun.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "ServiceRegistry.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// In place (_?=) so that the call returns only when the uninstaller has finished.
int Uninstall(const char* options)
{
    // The _?= part has to be the last thing on the command line, so the options go in front of it.
    // Because the uninstaller then runs from its own file, that file is still there afterwards,
    // and RemoveWhatStayed deletes it.
    return RunWithDeadline("\"C:\\OrviFileMon\\uninstall.exe\" /S " + std::string(options) + " _?=C:\\OrviFileMon",
                      kProgramDeadlineMs);
}

// Uses EXPECT throughout, so one run names everything that was left. The uninstaller, its log, the
// rule lists and the kept data are not looked for here: whether they stay depends on the options,
// and each test checks that itself.
void ExpectNoServiceAndNoProgram()
{
    // Only this error passes. A service that can still be opened, or one that is refused for
    // another reason such as access denied, fails the check.
    EXPECT_EQ(OpenServiceError(kFilterService), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(OpenServiceError(kWatchdogService), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    for (const char* name : {"qelFileMonConfig.exe", "qelFileMonSvc.exe", "qelFileMon.exe", "qelFileMonRules.exe",
                             "load.bat", "unload.bat",
                             "ShowStatus.bat", "__qelFileMonSvc.log", "Log"})
        EXPECT_FALSE(FileExists(kInstallFolder + "\\" + name)) << name;
}

const std::string kUninstallLog = "C:\\OrviFileMon\\uninstall.log";
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a full removal leaves: the uninstaller's log, then nothing.
void RemoveWhatStayed()
{
    // The files go first because RemoveDirectoryA takes only an empty folder. The results are
    // ignored, so a file that is already gone does no harm.
    DeleteFileA("C:\\OrviFileMon\\uninstall.exe");
    DeleteFileA(kUninstallLog.c_str());
    RemoveDirectoryA(kInstallFolder.c_str());
}

const char* SetupExe()
{
    // getenv gives null for an unset variable. The empty string in its place lets each test read
    // the first character and stop with a clear message before it runs anything.
    const char* setup = std::getenv("E2E_SETUP_EXE");
    return setup ? setup : "";
}

} // namespace

int Install(const std::string& options = "")
{
    // The options end the command line, as /D= must be its last part.
    return RunWithDeadline("\"" + std::string(SetupExe()) + "\" /S " + options, kProgramDeadlineMs);
}

TEST(Uninstall, AnUpgradeLeavesEachServiceRunningExactlyWhenItRanBefore)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    // A rule saved before the upgrades, so that the end of the test can show that four installs
    // over it did not touch it.
    ASSERT_EQ(SaveRuleList(kScanKeywords.path, 0, 200, 0, CString("eval(")), 1);
    SetIniValue("qelFileMon", "autorun", "0");   // the watchdog must not start the filter itself
    struct {
        const char* name;
        bool filterRuns, watchdogRuns;
    } cases[] = {
        {"both running", true, true},
        {"filter stopped", false, true},
        {"both stopped", false, false},
        {"filter alone", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the state the one before it left. From "both running" to "filter
        // stopped" the watchdog is already up, so the test needs StartServiceNow to succeed for a
        // running service too.
        ASSERT_TRUE(c.filterRuns ? StartServiceNow(kFilterService) : StopServiceNow(kFilterService));
        ASSERT_TRUE(c.watchdogRuns ? StartServiceNow(kWatchdogService) : StopServiceNow(kWatchdogService));

        ASSERT_EQ(Install(), 0);
        EXPECT_EQ(ServiceState(kFilterService), static_cast<DWORD>(c.filterRuns ? SERVICE_RUNNING : SERVICE_STOPPED));
        EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(c.watchdogRuns ? SERVICE_RUNNING : SERVICE_STOPPED));
        // The comparison is exact and includes the quotes, so a path registered without them fails
        // as well.
        EXPECT_EQ(ServiceRegistryString(kFilterService, "ImagePath"), "\"C:\\OrviFileMon\\qelFileMon.exe\"");
        EXPECT_EQ(ServiceRegistryString(kWatchdogService, "ImagePath"), "\"C:\\OrviFileMon\\qelFileMonSvc.exe\"");
    }
    for (const char* name : {"qelFileMonConfig.exe", "qelFileMonSvc.exe", "qelFileMon.exe", "load.bat"})
        EXPECT_TRUE(FileExists(kInstallFolder + "\\" + name)) << name;
    CString text;
    LoadRuleList(kScanKeywords.path, 200, 0, &text);
    // The list was saved without a line end; loading ends each entry with CR LF.
    EXPECT_EQ(text.Bytes(), "eval(\r\n");
    // The last case leaves the watchdog stopped, while the next test expects to find it running.
    ASSERT_TRUE(StartServiceNow(kWatchdogService));
}

TEST(Uninstall, AnotherInstallFolderIsRefused)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    // A folder left from an earlier run would make the check below fail although the installer
    // created nothing.
    RemoveTree("C:\\Elsewhere");
    EXPECT_EQ(Install("/D=C:\\Elsewhere"), 5);
    EXPECT_FALSE(FileExists("C:\\Elsewhere"));
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING)) << "the product was left alone";
}

TEST(Uninstall, KeepsTheRuleListsUnlessAskedToRemoveThem)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";

    // Both services running while the uninstaller runs.
    ASSERT_EQ(SaveRuleList(kStrictMonitoredDirs.path, 1, 200, 1, CString("d:\\web")), 1);
    // With 0 the watchdog leaves the filter alone; with 1 it may start it, so the uninstaller has
    // to remove both while one can bring the other back.
    SetIniValue("qelFileMon", "autorun", "1");
    ASSERT_TRUE(StartServiceNow(kFilterService));
    ASSERT_EQ(Uninstall(""), 0);
    ExpectNoServiceAndNoProgram();
    CString text;
    // Read by the test's own code, so it works with the product gone. The width and the last flag
    // match those of the save (200 and 1), and the entry comes back with its drive letter.
    LoadRuleList(kStrictMonitoredDirs.path, 200, 1, &text);
    EXPECT_EQ(text.Bytes(), "d:\\web\r\n");
    EXPECT_TRUE(FileExists(kIni));

    // Installed again over the kept lists, then removed with them.
    ASSERT_EQ(Install(), 0);
    // The uninstall above deleted the service, so this shows that a fresh install both creates the
    // watchdog and starts it.
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_TRUE(FileExists(kStrictMonitoredDirs.path));
    ASSERT_EQ(Uninstall("/REMOVERULES"), 0);
    ExpectNoServiceAndNoProgram();
    EXPECT_FALSE(FileExists(kConfigFolder));
    EXPECT_FALSE(FileExists(kIni));
    RemoveWhatStayed();
}

TEST(Uninstall, KeepsTheBaselineAndTheQuarantineUnlessAskedAndSaysWhatStayed)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    const std::string baseline = kInstallFolder + "\\Baseline", quarantine = kInstallFolder + "\\Quarantine";
    ASSERT_EQ(Install(), 0);
    // The test makes this data itself, so the result does not depend on what the services have
    // stored.
    MakeFolders(baseline + "\\objects");
    MakeFolders(quarantine);
    WriteBytes(baseline + "\\index.txt", "index");
    WriteBytes(quarantine + "\\1", "<?php eval($_POST['c']);");

    ASSERT_EQ(Uninstall(""), 0);
    ExpectNoServiceAndNoProgram();
    EXPECT_EQ(ReadBytes(quarantine + "\\1"), "<?php eval($_POST['c']);") << "the quarantine is evidence";
    EXPECT_TRUE(FileExists(baseline + "\\index.txt"));
    std::string log = ReadBytes(kUninstallLog);
    // The bytes are compared as they are, so the log has to be in the encoding that these literals
    // are compiled to.
    EXPECT_TRUE(Has(log, "基线保留在 C:\\OrviFileMon\\Baseline")) << log;
    EXPECT_TRUE(Has(log, "隔离区保留在 C:\\OrviFileMon\\Quarantine")) << log;
    EXPECT_TRUE(Has(log, "规则列表保留在 C:\\OrviFileMon\\Config")) << log;
    EXPECT_TRUE(Has(log, "卸载完成。本日志：C:\\OrviFileMon\\uninstall.log")) << log;

    ASSERT_EQ(Install(), 0);
    // Two separate requests: /REMOVERULES is for the rule lists, /REMOVEDATA for the baseline and
    // the quarantine.
    ASSERT_EQ(Uninstall("/REMOVERULES /REMOVEDATA"), 0);
    ExpectNoServiceAndNoProgram();
    EXPECT_FALSE(FileExists(baseline));
    EXPECT_FALSE(FileExists(quarantine));
    log = ReadBytes(kUninstallLog);
    EXPECT_TRUE(Has(log, "基线 C:\\OrviFileMon\\Baseline 和隔离区 C:\\OrviFileMon\\Quarantine 已删除")) << log;
    RemoveWhatStayed();
}

// Install then uninstall at once, again and again, with both services running each time: every
// uninstall ends clean. E2E_CYCLES sets how many (the one-off check runs 20).
TEST(Uninstall, InstallAndUninstallCyclesEndClean)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    const char* asked = std::getenv("E2E_CYCLES");
    // Unset gives 3 cycles; E2E_CYCLES=20 gives 20.
    const int cycles = asked ? std::atoi(asked) : 3;
    for (int i = 0; i < cycles; ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i + 1));
        ASSERT_EQ(Install(), 0);
        SetIniValue("qelFileMon", "autorun", "1");
        const int code = Uninstall("");
        // Read before the exit code is checked, so that a failure prints what the uninstaller did.
        // The check is an ASSERT because a further cycle would install over the remains of this
        // one.
        const std::string log = ReadBytes(kUninstallLog);
        ASSERT_EQ(code, 0) << log;
        ExpectNoServiceAndNoProgram();
        ASSERT_TRUE(Has(log, "卸载完成")) << log;
    }
    RemoveWhatStayed();
}

TEST(Uninstall, RemovesBothEventSourcesAndLeavesTheRestOfTheLog)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    ASSERT_EQ(Install(), 0);
    // Without this check the one after the uninstall would also pass if the installer had never
    // registered the sources.
    for (const char* source : {kFilterService, kWatchdogService})
        ASSERT_TRUE(MachineKeyExists(EventSourceKey(source))) << source;

    ASSERT_EQ(Uninstall("/REMOVERULES"), 0);
    for (const char* source : {kFilterService, kWatchdogService})
        EXPECT_FALSE(MachineKeyExists(EventSourceKey(source))) << source;
    // The sources are subkeys of this key. Deleting it instead of the two subkeys would take the
    // sources of other programs with it.
    EXPECT_TRUE(MachineKeyExists("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application"));
    RemoveWhatStayed();
}

// Last: the service it leaves behind cannot be stopped; the test bed's teardown ends it.
TEST(Uninstall, AServiceThatDoesNotStopFailsTheUpgradeAndTheUninstall)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    ASSERT_EQ(Install(), 0);
    const std::string stubborn = "\"" + OwnFolder() + "stubborn_service.exe\"";
    {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = OpenServiceA(manager, kFilterService, SERVICE_CHANGE_CONFIG);
        ASSERT_TRUE(ChangeServiceConfigA(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                         stubborn.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        // An open handle would keep a service that is marked for deletion in place, so both are
        // closed before the uninstaller runs.
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
    SetIniValue("qelFileMon", "autorun", "0");
    // The new path counts from the next start, so the start has to follow the change.
    ASSERT_TRUE(StartServiceNow(kFilterService));
    const std::string before = ReadBytes(kInstallFolder + "\\qelFileMonConfig.exe");
    // A marker in place of the program: if the installer had copied its files before it gave up,
    // this text would be gone.
    WriteBytes(kInstallFolder + "\\qelFileMonConfig.exe", "an older program");

    EXPECT_EQ(Install(), 4) << "a running service that does not stop";
    EXPECT_EQ(ReadBytes(kInstallFolder + "\\qelFileMonConfig.exe"), "an older program") << "nothing was replaced";

    EXPECT_EQ(Uninstall(""), 7);
    // The filter's failure must not keep the uninstaller from removing the watchdog.
    EXPECT_EQ(OpenServiceError(kWatchdogService), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    const std::string log = ReadBytes(kUninstallLog);
    EXPECT_TRUE(Has(log, "服务 qelFileMon 未能在 30 秒内停止：状态 3（正在停止）")) << log;
    EXPECT_TRUE(Has(log, "服务 qelFileMonSvc 已删除")) << log;
    EXPECT_TRUE(Has(log, "卸载未完成（退出码 7）")) << log;
    // Shows that a real program stood there before the marker was written.
    EXPECT_NE(before, "");
}
