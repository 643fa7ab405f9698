// Installing over the running product, and the silent uninstaller: no service and no program
// left, the rule lists kept unless asked. Runs last: it takes the product away.
#include "ProductHelpers.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// In place (_?=) so that the call returns only when the uninstaller has finished.
int Uninstall(const char* options)
{
    return RunAndWait("\"C:\\OrviFileMon\\uninstall.exe\" /S " + std::string(options) + " _?=C:\\OrviFileMon",
                      kProgramDeadlineMs);
}

void ExpectNoServiceAndNoProgram()
{
    EXPECT_EQ(OpenServiceError(kFilterService), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(OpenServiceError(kWatchdogService), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    for (const char* name : {"qelFileMonConfig.exe", "qelFileMonSvc.exe", "qelFileMon.exe", "load.bat", "unload.bat",
                             "ShowStatus.bat", "__qelFileMonSvc.log", "Log"})
        EXPECT_FALSE(FileExists(kInstallFolder + "\\" + name)) << name;
}

const char* SetupExe()
{
    const char* setup = std::getenv("E2E_SETUP_EXE");
    return setup ? setup : "";
}

} // namespace

TEST(Uninstall, AReinstallOverTheRunningProductReplacesItAndKeepsTheRules)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";
    ASSERT_EQ(SaveRuleList(kScanKeywords.path, 0, 200, 0, CString("eval(")), 1);
    ASSERT_TRUE(StartServiceNow(kFilterService));
    ASSERT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));

    ASSERT_EQ(RunAndWait("\"" + std::string(SetupExe()) + "\" /S", kProgramDeadlineMs), 0);
    EXPECT_EQ(ServiceRegistryString(kFilterService, "ImagePath"), "\"C:\\OrviFileMon\\qelFileMon.exe\"");
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));
    for (const char* name : {"qelFileMonConfig.exe", "qelFileMonSvc.exe", "qelFileMon.exe", "load.bat"})
        EXPECT_TRUE(FileExists(kInstallFolder + "\\" + name)) << name;
    CString text;
    LoadRuleList(kScanKeywords.path, 200, 0, &text);
    EXPECT_EQ(text.Bytes(), "eval(\r\n");
}

TEST(Uninstall, KeepsTheRuleListsUnlessAskedToRemoveThem)
{
    ASSERT_NE(*SetupExe(), '\0') << "E2E_SETUP_EXE names the installer";

    // Both services running while the uninstaller runs.
    ASSERT_EQ(SaveRuleList(kStrictMonitoredDirs.path, 1, 200, 1, CString("d:\\web")), 1);
    SetIniValue("qelFileMon", "autorun", "1");
    ASSERT_TRUE(StartServiceNow(kFilterService));
    ASSERT_EQ(Uninstall(""), 0);
    ExpectNoServiceAndNoProgram();
    CString text;
    LoadRuleList(kStrictMonitoredDirs.path, 200, 1, &text);
    EXPECT_EQ(text.Bytes(), "d:\\web\r\n");
    EXPECT_TRUE(FileExists(kIni));

    // Installed again over the kept lists, then removed with them.
    ASSERT_EQ(RunAndWait("\"" + std::string(SetupExe()) + "\" /S", kProgramDeadlineMs), 0);
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_TRUE(FileExists(kStrictMonitoredDirs.path));
    ASSERT_EQ(Uninstall("/REMOVERULES"), 0);
    ExpectNoServiceAndNoProgram();
    EXPECT_FALSE(FileExists(kConfigFolder));
    EXPECT_FALSE(FileExists(kIni));
    DeleteFileA("C:\\OrviFileMon\\uninstall.exe");
    RemoveDirectoryA(kInstallFolder.c_str());
}
