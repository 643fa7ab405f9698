// qelFileMonSvc installed, run, stopped and removed through Wine's real service control manager,
// next to a stand-in qelFileMon file filter service.
#include "FilterService.h"
#include "GbkText.h"
#include "KeeperUptime.h"
#include "LogLines.h"
#include "ProgramRun.h"
#include "ServiceRegistry.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

// The fixture deletes this folder and both services before and after each test, so two runs must
// not share one Windows installation or Wine prefix.
const std::string kInstallFolder = "C:\\OrviFileMon";
const std::string kWatchdog = kInstallFolder + "\\qelFileMonSvc.exe";
const std::string kIni = kInstallFolder + "\\qelFileMon.ini";
const std::string kLog = kInstallFolder + "\\__qelFileMonSvc.log";
const char kWatchdogService[] = "qelFileMonSvc";
const char kFilterService[] = "qelFileMon";

// The console messages, as the administrator reads them.
const std::wstring kInstallHeader = L"\r\n安装“Orvi网站文件防篡改助手服务”……";
// Each message carries its own leading line break, and the tests join messages in printing order
// and compare the whole output. A missing, extra or reordered message therefore fails.
const std::wstring kInstalled = L"\r\nOrvi网站文件防篡改助手服务“qelFileMonSvc.exe”安装成功！";
// 1073 is ERROR_SERVICE_EXISTS, what creating a service gives when its name is already taken.
const std::wstring kCreateFailed1073 = L"\r\nOrvi网站文件防篡改助手服务“qelFileMonSvc.exe”安装失败！错误编号：(1073)";
const std::wstring kSeparator = L"\r\n\r\n";
const std::wstring kStartHeader = L"\r\n启动“Orvi网站文件防篡改助手服务”……";
const std::wstring kStarted = L"\r\n启动“Orvi网站文件防篡改助手服务”成功！";
const std::wstring kAlreadyRunning = L"\r\n“Orvi网站文件防篡改助手服务”已运行！";
const std::wstring kStopHeader = L"\r\n停止“Orvi网站文件防篡改助手服务”……";
const std::wstring kStopped = L"\r\n停止“Orvi网站文件防篡改助手服务”成功！";
const std::wstring kAlreadyStopped = L"\r\n“Orvi网站文件防篡改助手服务”已停止！";
const std::wstring kUninstallHeader = L"\r\n删除“Orvi网站文件防篡改助手服务”……";
const std::wstring kDeleted = L"\r\n删除“Orvi网站文件防篡改助手服务”成功！";
// 1060 is ERROR_SERVICE_DOES_NOT_EXIST. Start, stop and uninstall share this text, so only the
// header before it tells which step failed.
const std::wstring kNotInstalled = L"\r\nOpenService failed (1060)";

// Runs the installed copy with the arguments and returns its console output as UTF-16, ready to
// compare with the messages above. Pass exitCode only where the status matters.
std::wstring RunWatchdog(const std::string& arguments, int* exitCode = nullptr)
{
    std::string output;
    // The program path is quoted by itself, so the arguments reach the watchdog as separate words.
    // An empty string starts it with no argument at all.
    int code = RunWithDeadline("\"" + kWatchdog + "\" " + arguments, kProgramDeadlineMs, &output);
    if (exitCode)
        *exitCode = code;
    return FromGbk(output);
}

// Lines of the watchdog's log, without their time prefixes (checked here).
std::vector<std::wstring> LogLines()
{
    // The keeper tests call this repeatedly while the service may still be writing, so each call
    // reads the file afresh.
    std::vector<std::wstring> lines;
    for (const std::string& line : LogLinesWithoutTime(ReadBytes(kLog)))
        lines.push_back(FromGbk(line));
    return lines;
}

// Gives each test a fresh folder holding both programs, with neither service registered. A test
// installs what it needs, and TearDown removes it even after a failed assertion.
class Watchdog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An aborted run may have left things behind. The services go before the folder because
        // Windows does not delete the program file of a running process.
        RemoveService(kWatchdogService);
        RemoveService(kFilterService);
        RemoveTree(kInstallFolder);
        MakeFolders(kInstallFolder);
        // The programs are copied from beside this test program. A failed copy is a fatal failure
        // in SetUp, so the test body does not run.
        ASSERT_TRUE(CopyFileA((OwnFolder() + "qelFileMonSvc.exe").c_str(), kWatchdog.c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((OwnFolder() + "fake_qelFileMon.exe").c_str(), (kInstallFolder + "\\fake_qelFileMon.exe").c_str(), FALSE));
    }
    void TearDown() override
    {
        RemoveService(kWatchdogService);
        RemoveService(kFilterService);
        RemoveTree(kInstallFolder);
    }
    // Registers the filter without starting it: the tests that use it find it stopped and leave
    // the start to the code under test.
    void InstallFilter() { ASSERT_TRUE(InstallService(kFilterService, kInstallFolder + "\\fake_qelFileMon.exe")); }
    // Call this before /install. That command also starts the service, and a first keeper pass
    // that found no "autorun" would leave the filter alone and sleep ten minutes before reading
    // the file again.
    void SetIni(const char* key, const char* value)
    {
        ASSERT_TRUE(WritePrivateProfileStringA("qelFileMon", key, value, kIni.c_str()));
    }
};

} // namespace

TEST_F(Watchdog, InstallStartStopAndUninstallWithTheirConsoleMessages)
{
    // Starts at -1 so that the 0 expected below can come only from the run itself.
    int exitCode = -1;
    // /install does two jobs, creating the service and then starting it, which is why the next
    // check finds it running.
    EXPECT_EQ(RunWatchdog("/install", &exitCode), kInstallHeader + kInstalled + kSeparator + kStartHeader + kStarted);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));
    // The quotes are part of the stored value. Without them Windows would split a path with a
    // space at the space.
    EXPECT_EQ(ServiceRegistryString(kWatchdogService, "ImagePath"), "\"" + kWatchdog + "\"");
    EXPECT_EQ(FromGbk(ServiceRegistryString(kWatchdogService, "Description")),
              L"Orvi网站文件防篡改助手服务(www.orvi-soft.example)");

    // Installing again: the service exists; it is not started again.
    EXPECT_EQ(RunWatchdog("/install"), kInstallHeader + kCreateFailed1073);

    // The upper and mixed case spellings here show that the commands are matched without regard to
    // case. The service still runs from the first /install, hence "already running".
    EXPECT_EQ(RunWatchdog("/START"), kStartHeader + kAlreadyRunning);
    EXPECT_EQ(RunWatchdog("/stop", &exitCode), kStopHeader + kStopped);
    EXPECT_EQ(exitCode, 0);
    // /stop is expected to return only after the service has stopped, so the state is read at
    // once, without waiting.
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(RunWatchdog("/Stop"), kStopHeader + kAlreadyStopped);
    // Only the first argument counts.
    EXPECT_EQ(RunWatchdog("/start /stop"), kStartHeader + kStarted);
    // Acting on the second argument too would have left the service stopped.
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));

    // The service is running here, so /uninstall first stops it and then deletes it, with a
    // separator between the two reports.
    EXPECT_EQ(RunWatchdog("/uninstall", &exitCode), kStopHeader + kStopped + kSeparator + kUninstallHeader + kDeleted);
    EXPECT_EQ(exitCode, 0);
    // ServiceState gives 0 for a service that does not exist. The real states start at 1
    // (SERVICE_STOPPED), so the two cannot be confused.
    EXPECT_EQ(ServiceState(kWatchdogService), 0u);

    // A failed stop does not end /uninstall: the delete step is still tried and reports 1060 for
    // itself.
    EXPECT_EQ(RunWatchdog("/uninstall"), kStopHeader + kNotInstalled + kSeparator + kUninstallHeader + kNotInstalled);
    EXPECT_EQ(RunWatchdog("/start"), kStartHeader + kNotInstalled);
}

TEST_F(Watchdog, InstalledUnderAFolderWithASpaceItStillRuns)
{
    // This folder lies outside kInstallFolder, so TearDown does not remove it. The test clears it
    // before use, in case an earlier run was cut short, and again at the end.
    const std::string folder = "C:\\Orvi File Mon";
    RemoveTree(folder);
    MakeFolders(folder);
    std::string program = folder + "\\qelFileMonSvc.exe";
    ASSERT_TRUE(CopyFileA(kWatchdog.c_str(), program.c_str(), FALSE));
    std::string output;
    RunWithDeadline("\"" + program + "\" /install", kProgramDeadlineMs, &output);
    EXPECT_EQ(FromGbk(output), kInstallHeader + kInstalled + kSeparator + kStartHeader + kStarted);
    EXPECT_EQ(ServiceRegistryString(kWatchdogService, "ImagePath"), "\"" + program + "\"");
    // The service must be gone before RemoveTree, as its running program lies in that folder.
    RunWithDeadline("\"" + program + "\" /uninstall", kProgramDeadlineMs, &output);
    EXPECT_EQ(FromGbk(output), kStopHeader + kStopped + kSeparator + kUninstallHeader + kDeleted);
    RemoveTree(folder);
}

TEST_F(Watchdog, KeeperStartsTheStoppedFilterWhenAutorunIsOne)
{
    // The keeper compares the system's tick count with a threshold in minutes, so on a machine
    // started too recently it would only wait. Such a run is skipped, not failed.
    if (!KeeperCanAct())
        GTEST_SKIP() << kKeeperWouldNotActYet;
    InstallFilter();
    ASSERT_EQ(ServiceState(kFilterService), static_cast<DWORD>(SERVICE_STOPPED));
    SetIni("autorun", "1");
    // 5 is the smallest "autoruntime" used as it is; a lower one would act as 20 and make the
    // keeper wait longer after a system start.
    SetIni("autoruntime", "5");

    std::wstring output = RunWatchdog("/install");
    ASSERT_EQ(output, kInstallHeader + kInstalled + kSeparator + kStartHeader + kStarted);
    // The start comes from the keeper inside the service, some time after /install has returned,
    // so the state has to be waited for.
    EXPECT_TRUE(WaitForServiceState(kFilterService, SERVICE_RUNNING, 60000));
    std::vector<std::wstring> expected = {L"服务“qelFileMon”未启动，尝试启动……", L"启动服务“qelFileMon”成功"};
    // The filter can be seen running before the keeper has written its second line. This polls for
    // up to 10 s (100 times 100 ms) and leaves the verdict to the comparison below.
    for (int i = 0; i < 100 && LogLines().size() < 2; ++i)
        Sleep(100);
    EXPECT_EQ(LogLines(), expected);
    RunWatchdog("/uninstall");
}

TEST_F(Watchdog, KeeperLogsAFailedTryWhenTheFilterIsNotInstalled)
{
    if (!KeeperCanAct())
        GTEST_SKIP() << kKeeperWouldNotActYet;
    // The filter is deliberately not installed. The keeper treats its unknown state like a stopped
    // one and tries the start, which then fails.
    SetIni("autorun", "1");
    SetIni("autoruntime", "5");
    ASSERT_EQ(RunWatchdog("/install"), kInstallHeader + kInstalled + kSeparator + kStartHeader + kStarted);
    std::vector<std::wstring> expected = {L"服务“qelFileMon”未启动，尝试启动……", L"启动服务“qelFileMon”失败"};
    // Waits up to 10 s for both lines: the attempt is logged before the start is tried, the
    // failure after it.
    for (int i = 0; i < 100 && LogLines().size() < 2; ++i)
        Sleep(100);
    EXPECT_EQ(LogLines(), expected);
    // The watchdog itself goes on running.
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));
    RunWatchdog("/uninstall");
}

TEST_F(Watchdog, KeeperLeavesTheFilterAloneWhenAutorunIsZero)
{
    if (!KeeperCanAct())
        GTEST_SKIP() << kKeeperWouldNotActYet;
    InstallFilter();
    SetIni("autorun", "0");
    SetIni("autoruntime", "5");
    ASSERT_EQ(RunWatchdog("/install"), kInstallHeader + kInstalled + kSeparator + kStartHeader + kStarted);
    // The keeper checks at once when past the threshold; give it time to (wrongly) act.
    Sleep(5000);
    EXPECT_EQ(ServiceState(kFilterService), static_cast<DWORD>(SERVICE_STOPPED));
    // With "autorun" at 0 the keeper logs no attempt either, so the log file must not even have
    // been created.
    EXPECT_FALSE(FileExists(kLog));
    RunWatchdog("/uninstall");
}

TEST_F(Watchdog, FilterStateAndStartThroughTheServiceControlManager)
{
    // These calls run in the test process, not in the watchdog. The states seen here are 0 for not
    // installed, 1 for running and 2 for stopped; a start gives 1 on success and 0 on failure.
    EXPECT_EQ(QueryFilterState(), 0); // not installed
    EXPECT_EQ(StartFilterService(), 0);
    InstallFilter();
    EXPECT_EQ(QueryFilterState(), 2);
    EXPECT_EQ(StartFilterService(), 1);
    // Read without waiting, so StartFilterService must not return before the filter runs.
    EXPECT_EQ(QueryFilterState(), 1);
    EXPECT_EQ(StartFilterService(), 1); // already running
}

// "install" without its slash is no command, so it takes the same path as no argument: the program
// tries to run as a service, which fails when started from a console.
TEST_F(Watchdog, ServiceModeFromAConsolePrintsNothingAndExitsZero)
{
    // Under Wine the dispatcher takes about 10 s to refuse a program it did not start.
    for (const char* arguments : {"", "install"}) {
        int exitCode = -1;
        EXPECT_EQ(RunWatchdog(arguments, &exitCode), L"") << arguments;
        EXPECT_EQ(exitCode, 0) << arguments;
    }
}

TEST_F(Watchdog, LogProbeWritesBesideItselfWhereverItIs)
{
    // A program in a drive root, in a folder whose name ends in byte 0x5C, and started through a
    // long-path prefix: each logs beside itself.
    struct {
        std::string folder; // ends in a backslash
        std::string launch; // how the program is named on the command line
    } cases[] = {
        {"C:\\", "C:\\wdprobe.exe"},
        {kInstallFolder + "\\玕\\", kInstallFolder + "\\玕\\wdprobe.exe"},
        {kInstallFolder + "\\long\\", "\\\\?\\" + kInstallFolder + "\\long\\wdprobe.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch);
        // The services play no part here; only the fixture's folder and its clean-up are used.
        MakeFolders(c.folder);
        std::string program = c.folder + "wdprobe.exe";
        std::string log = c.folder + "__probe.log";
        ASSERT_TRUE(CopyFileA((OwnFolder() + "watchdog_log_probe.exe").c_str(), program.c_str(), FALSE));
        std::string output;
        // The arguments are the text, an empty subfolder, the file name and the limit. A limit of
        // 0 is out of range and acts as 1 MiB.
        const std::string commandLine = "\"" + c.launch + "\" \"probe line text\" \"\" __probe.log 0";
        // The exit status is WriteLog's result, so 1 means that the line was written.
        EXPECT_EQ(RunWithDeadline(commandLine, kProgramDeadlineMs, &output), 1) << output;
        std::string content = ReadBytes(log);
        EXPECT_GE(content.size(), 22u);
        // The time prefix "YYYY-MM-DD hh:mm:ss - " is 22 characters. The size test keeps substr
        // from throwing on a shorter file, so the mismatch is reported instead.
        EXPECT_EQ(content.size() >= 22 ? content.substr(22) : content, "probe line text\r\n");
        // The files in the drive root are outside the folder TearDown removes, so they are deleted
        // here.
        DeleteFileA(log.c_str());
        DeleteFileA(program.c_str());
    }
}

// "\qelFileMon.ini" adds 15 characters: a folder of 244 gives a path of 259, which with its
// terminator just fills MAX_PATH, and one of 245 gives 260, which is refused. "\rp.exe" adds only
// 7, so the program itself can be copied and run in both cases.
TEST_F(Watchdog, IniPathOf260CharactersStopsTheServiceBeforeTheKeeper)
{
    // The program "rp.exe" in a folder of `length` characters: its ini path is length + 15.
    struct {
        size_t length;
        const char* expected;
    } cases[] = {
        {244, "keeper 1\nreport 4 exit 0\nreport 3 exit 0\nreport 1 exit 0\n"
              "event 4 SvcInit()...\nevent 4 SvcInit()...while return\n"},
        // Stopped with ERROR_FILENAME_EXCED_RANGE: the service control manager sees the failure.
        {245, "keeper 0\nreport 4 exit 0\nreport 1 exit 206\n"
              "event 4 SvcInit()...\nevent 4 SvcInit()...EXE Path > 260 Err\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string outer = kInstallFolder + "\\" + std::string(100, 'a');
        // Fills the path up to the wanted length. The outer folder takes 14 + 1 + 100 = 115
        // characters, so for 244 the inner name has 244 - 115 - 1 = 128.
        std::string folder = outer + "\\" + std::string(c.length - outer.size() - 1, 'b');
        ASSERT_EQ(folder.size(), c.length);
        MakeFolders(folder);
        ASSERT_TRUE(IsFolder(folder));
        std::string program = folder + "\\rp.exe";
        ASSERT_TRUE(CopyFileA((OwnFolder() + "watchdog_runtime_probe.exe").c_str(), program.c_str(), FALSE));
        std::string output;
        ASSERT_EQ(RunWithDeadline("\"" + program + "\"", kProgramDeadlineMs, &output), 0) << output;
        // Event texts end in "; GetLastError() = <code>": keep the text alone.
        std::string shown;
        for (size_t at = 0; at < output.size();) {
            size_t end = output.find('\n', at);
            std::string line = output.substr(at, end - at);
            // A line without a semicolon, such as a status report, is kept whole because find then
            // returns npos.
            shown += line.substr(0, line.find(';')) + "\n";
            at = end + 1;
        }
        EXPECT_EQ(shown, c.expected);
        RemoveTree(outer);
    }
}
