/*
 * Clicks the restart, stop, status and web page buttons of the dialogs and checks what each click
 * leaves behind. Small batch files stand in for the real ones and append their names to a log, so
 * the log shows which ran and in what order. The ini file shows the autorun switch, and
 * MessageBoxCatcher answers the questions and keeps the boxes for checking. The page buttons are
 * tested with a replaced process launcher, so no browser starts.
 */
#include "CBlockFileConfigDlg.h"
#include "CScanFileDlg.h"
#include "CqelFileMonConfigDlg.h"
#include "CqelFileMonDlg.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "FilterControl.h"
#include "ProductFacts.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
const std::string kIni = "C:\\OrviFileMon\\qelFileMon.ini";
const std::string kRunLog = "C:\\OrviFileMon\\ran.txt";

// A batch file that notes its name in ran.txt and ends with the given exit code.
void WriteBatch(const char* name, int exitCode = 0)
{
    // WriteBatch("load.bat", 3) produces a file that appends load.bat to ran.txt and then exits
    // with 3. There is no space before >>, as echo would write it into the log too.
    WriteBytes(kInstallFolder + "\\" + name,
               "@echo " + std::string(name) + ">>" + kRunLog + "\r\n@exit /b " + std::to_string(exitCode) + "\r\n");
}

void WriteAllBatches()
{
    WriteBatch("load.bat");
    WriteBatch("unload.bat");
    WriteBatch("ShowStatus.bat");
}

struct Host {
    const char* name;
    // A factory, because the four dialogs are different classes and each round needs a fresh
    // object.
    std::function<std::unique_ptr<CDialog>()> make;
    int restart, stop, status;   // 0: the dialog has no such button
};

const Host kHosts[] = {
    {"main window", [] { return std::make_unique<CqelFileMonDlg>(); }, 1009, 1001, 1019},
    {"strict editor", [] { return std::make_unique<CqelFileMonConfigDlg>(); }, 1009, 1001, 0},
    {"regular editor", [] { return std::make_unique<CBlockFileConfigDlg>(); }, 1009, 1001, 1019},
    {"keyword editor", [] { return std::make_unique<CScanFileDlg>(); }, 1039, 1040, 1041},
};

class FilterCommandsTest : public EditorTest {};
}

TEST_F(FilterCommandsTest, EveryDialogRestartsStopsAndShowsTheStatus)
{
    for (const Host& host : kHosts) {
        SCOPED_TRACE(host.name);
        // The ini file and the log both lie in this folder, and the log is only ever appended to,
        // so leftovers of the previous dialog would spoil the comparison.
        RemoveTree(kInstallFolder);
        MakeFolders(kConfigFolder);
        WriteAllBatches();
        MessageBoxCatcher boxes({IDYES, IDYES});
        std::unique_ptr<CDialog> dialog = host.make();
        std::string iniAfterRestart, ranAfterRestart, iniAfterStop;
        HWND window = nullptr;
        RunDialog(*dialog, [&](HWND h) {
            window = h;
            Click(h, host.restart);
            // Read between the clicks, because the stop click replaces autorun=1 with autorun=0
            // and adds a line to the log.
            iniAfterRestart = ReadBytes(kIni);
            ranAfterRestart = ReadBytes(kRunLog);
            Click(h, host.stop);
            iniAfterStop = ReadBytes(kIni);
            if (host.status)
                Click(h, host.status);
            else
                EXPECT_EQ(GetDlgItem(h, 1019), nullptr);
        });
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        ExpectBox(boxes.Boxes()[0], "确定重启文件监控吗？", kAskYesDefault, window);
        ExpectBox(boxes.Boxes()[1], "确定停止文件监控吗？", kAskYesDefault, window);
        EXPECT_EQ(iniAfterRestart, "[qelFileMon]\r\nautorun=1\r\n");
        EXPECT_EQ(ranAfterRestart, "load.bat\r\n");
        EXPECT_EQ(iniAfterStop, "[qelFileMon]\r\nautorun=0\r\n");
        EXPECT_EQ(ReadBytes(kRunLog), host.status ? "load.bat\r\nunload.bat\r\nShowStatus.bat\r\n"
                                                  : "load.bat\r\nunload.bat\r\n");
    }
}

TEST_F(FilterCommandsTest, NoToTheQuestionWritesAndRunsNothing)
{
    WriteAllBatches();
    // Gives the ini file some content beforehand, so that an added autorun line would show up as a
    // difference.
    WritePrivateProfileStringA("qelFileMon", "autoruntime", "5", kIni.c_str());
    const std::string iniBefore = ReadBytes(kIni);
    MessageBoxCatcher boxes({IDNO, IDNO});
    CqelFileMonDlg dialog;
    RunDialog(dialog, [&](HWND h) {
        Click(h, 1009);
        Click(h, 1001);
    });
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(ReadBytes(kIni), iniBefore);
    EXPECT_FALSE(FileExists(kRunLog));
}

TEST_F(FilterCommandsTest, AMissingBatchFileIsReportedAfterTheSwitchIsWritten)
{
    struct Case { int button; const char* failure; const char* ini; };
    const Case cases[] = {
        {1009, "重启失败，请重试！", "[qelFileMon]\r\nautorun=1\r\n"},
        {1001, "停止失败，请重试！", "[qelFileMon]\r\nautorun=0\r\n"},
        {1019, "显示状态失败，请重试！", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        // Each case starts without an ini file; otherwise the status case would find the autorun
        // line of the stop case instead of nothing.
        RemoveTree(kIni);
        MessageBoxCatcher boxes({IDYES});
        CBlockFileConfigDlg dialog;
        std::string iniBeforeFailure;
        RunDialog(dialog, [&](HWND h) { Click(h, c.button); });
        // Restart and stop ask first and then report the failure, which makes two boxes; the
        // status button asks nothing, which leaves one.
        const size_t expected = c.button == 1019 ? 1u : 2u;
        ASSERT_EQ(boxes.Boxes().size(), expected);
        ExpectBox(boxes.Boxes().back(), c.failure, kNotice, nullptr);
        EXPECT_EQ(ReadBytes(kIni), c.ini);
    }
}

TEST_F(FilterCommandsTest, WithoutTheInstallationFolderOnlyTheFailureIsShown)
{
    RemoveTree(kInstallFolder);
    MessageBoxCatcher boxes({IDYES});
    CqelFileMonConfigDlg dialog;
    RunDialog(dialog, [&](HWND h) { Click(h, 1009); });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "重启失败，请重试！");
    EXPECT_FALSE(FileExists(kIni));
}

TEST_F(FilterCommandsTest, ABatchFileThatFailsInsideCountsAsRun)
{
    // Only a batch file that cannot be started is a failure to the dialogs; the exit codes 3 and 1
    // must not bring up a box.
    WriteBatch("load.bat", 3);
    WriteBatch("ShowStatus.bat", 1);
    MessageBoxCatcher boxes({IDYES});
    CScanFileDlg dialog;
    RunDialog(dialog, [&](HWND h) {
        Click(h, 1039);
        Click(h, 1041);
    });
    EXPECT_EQ(boxes.Boxes().size(), 1u);   // the question only
    EXPECT_EQ(ReadBytes(kRunLog), "load.bat\r\nShowStatus.bat\r\n");
}

TEST_F(FilterCommandsTest, RunProcessWaitsForTheEndWhenAsked)
{
    // Both lines use a single >, so the second overwrites the first. Reading exactly "done" after
    // RunProcess returns shows that it waited for the last command and not just for the start.
    WriteBytes(kInstallFolder + "\\slow.bat", "@echo one>" + kRunLog + "\r\n@echo done>" + kRunLog + "\r\n");
    char commandLine[kCommandLineSize] = "C:\\OrviFileMon\\slow.bat";
    EXPECT_NE(RunProcess(commandLine, 1), 0);
    EXPECT_EQ(ReadBytes(kRunLog), "done\r\n");

    char missing[kCommandLineSize] = "C:\\OrviFileMon\\missing.bat";
    EXPECT_EQ(RunProcess(missing, 1), 0);
}

TEST(PageCommandLine, StartsTheShellByItsFullPathWithTheQuotedAddress)
{
    // The two calls pass the Windows folder without and with a closing backslash; both must give
    // exactly one before explorer.exe. The quotes keep a folder with a space, as in "Win Dir", in
    // one piece.
    EXPECT_EQ(PageCommandLine("C:\\windows", product::kProductPagePath),
              "\"C:\\windows\\explorer.exe\" "
              "\"http://www.orvi-soft.example/FileSysMon.asp?from=qelFileMonConfig&version=V130\"");
    EXPECT_EQ(PageCommandLine("D:\\Win Dir\\", product::kHelpPagePath),
              "\"D:\\Win Dir\\explorer.exe\" "
              "\"http://www.orvi-soft.example/FileSysMonHelp.asp?from=qelFileMonConfig&version=V130\"");
}

namespace {
// Kept outside the test because RecordStart is a plain function and has no object to store its
// calls in; the test empties it before use.
std::vector<std::pair<std::string, int>> g_started;
int RecordStart(char* commandLine, int wait)
{
    g_started.emplace_back(commandLine, wait);
    // Nonzero means started, so the dialog shows no failure box.
    return 1;
}
}

TEST_F(FilterCommandsTest, EachPageButtonOpensItsOwnPageWithoutWaiting)
{
    char windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    g_started.clear();
    CurrentProcessLauncher() = RecordStart;
    MessageBoxCatcher boxes;
    CqelFileMonDlg dialog;
    RunDialog(dialog, [](HWND h) {
        Click(h, 1034);
        Click(h, 1008);
    });
    // Restored before the first ASSERT, which would leave the test on failure and let later tests
    // run with the recorder.
    CurrentProcessLauncher() = RunProcess;
    ASSERT_EQ(g_started.size(), 2u);
    EXPECT_EQ(g_started[0].first, PageCommandLine(windows, product::kHelpPagePath).Bytes()) << "使用说明";
    EXPECT_EQ(g_started[1].first, PageCommandLine(windows, product::kProductPagePath).Bytes()) << "官方网站";
    EXPECT_EQ(g_started[0].second, 0);
    EXPECT_EQ(g_started[1].second, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}
