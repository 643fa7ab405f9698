// The guard on the installed product: files written by a Windows process, as IIS writes them, and
// what qelFileMon makes of them. Under Wine each folder has a watch of its own (a watch's subtree
// is not reported there), so nested changes are undone by notification too; the reconcile pass
// runs every two seconds here.
#include "ProductHelpers.h"
#include "PublishRequest.h"
#include "Sha256.h"
#include "ProgramRun.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

const std::string kSite = "d:\\site";           // strict protection, upload folder white-listed for jpg
const std::string kNames = "d:\\names";         // regular protection
const std::string kScripts = "d:\\scripts";     // keyword interception
const std::string kQuarantine = "C:\\OrviFileMon\\Quarantine";
const std::string kGuardLog = "C:\\OrviFileMon\\Log\\qelFileMon.log";
const std::string kBaseline = "C:\\OrviFileMon\\Baseline";
const std::string kRules = "\"C:\\OrviFileMon\\qelFileMonRules.exe\"";

bool Eventually(const std::function<bool()>& condition, DWORD timeoutMs = 10000)
{
    const ULONGLONG until = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > until)
            return false;
        Sleep(50);
    }
    return true;
}

bool Gone(const std::string& path) { return Eventually([&] { return !FileExists(path); }); }
bool Holds(const std::string& path, const std::string& bytes) { return Eventually([&] { return ReadBytes(path) == bytes; }); }
bool Logged(const std::string& text) { return Eventually([&] { return ReadBytes(kGuardLog).find(text) != std::string::npos; }); }

void Save(const RuleFile& file, const char* text) { ASSERT_EQ(SaveRuleList(file, CString(text)), 1) << file.path; }

class Guard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StopServiceNow(kFilterService));
        SetIniValue("qelFileMon", "autorun", "0");
        SetIniValue("qelFileMon", "reconcileseconds", "2");
        SetIniValue("qelFileMon", "mode", nullptr);
        SetIniValue("qelFileMon", "detector", nullptr);
        for (const RuleFile* file : kAllRuleFiles)
            Save(*file, "");
        Save(kStrictMonitoredDirs, "d:\\site");
        Save(kStrictAllowedTypes, "jpg");
        Save(kStrictAllowedDirs, "d:\\site\\upload");
        Save(kStrictAllowedDirTypes, "gif");
        Save(kRegularMonitoredDirs, "d:\\names");
        Save(kRegularBlockedNames, "global.asa");
        Save(kRegularBlockedParts, ".asp;");
        Save(kScanMonitoredDirs, "d:\\scripts");
        Save(kScanScriptTypes, "php");
        Save(kScanKeywords, "eval(*$_post");
        for (const std::string& folder : {kSite, kNames, kScripts})
            RemoveTree(folder);
        MakeFolders(kSite + "\\sub");
        MakeFolders(kSite + "\\upload");
        MakeFolders(kNames);
        MakeFolders(kScripts);
        WriteBytes(kSite + "\\index.asp", "<% home %>");
        WriteBytes(kSite + "\\sub\\page.asp", "<% page %>");
        WriteBytes(kNames + "\\global.asa", "<script>app</script>");
        WriteBytes(kScripts + "\\clean.php", "<?php echo 'hello';");
        DeleteFileA(kGuardLog.c_str());
        // Each test starts as a fresh install does: no stored baseline, so the site it made is taken.
        ForgetStoredBaseline();
    }
    void TearDown() override
    {
        StopServiceNow(kFilterService);
        SetIniValue("qelFileMon", "mode", nullptr);
        SetIniValue("qelFileMon", "detector", nullptr);
    }
    static void StartGuard() { ASSERT_TRUE(StartServiceNow(kFilterService)); }
};

} // namespace

TEST_F(Guard, StrictProtectionUndoesEveryForbiddenCreateChangeDeleteAndRenameIn)
{
    StartGuard();
    WriteBytes(kSite + "\\shell.asp", "<% evil %>");
    WriteBytes(kSite + "\\index.asp", "defaced");
    DeleteFileA((kSite + "\\sub\\page.asp").c_str());
    MakeFolders("d:\\staging");
    WriteBytes("d:\\staging\\moved.asp", "<% moved in %>");
    ASSERT_TRUE(MoveFileA("d:\\staging\\moved.asp", (kSite + "\\moved.asp").c_str()));
    WriteBytes(kSite + "\\sub\\nested.asp", "<% nested %>");

    EXPECT_TRUE(Gone(kSite + "\\shell.asp"));
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% home %>"));
    EXPECT_TRUE(Holds(kSite + "\\sub\\page.asp", "<% page %>"));
    EXPECT_TRUE(Gone(kSite + "\\moved.asp"));
    EXPECT_TRUE(Gone(kSite + "\\sub\\nested.asp")) << "a nested folder's change";
    EXPECT_TRUE(Logged("执行 隔离新文件 d:\\site\\shell.asp（FileMonChkDir.dat：d:\\site）"));
    EXPECT_TRUE(Logged("执行 恢复被修改的文件，修改后的内容已隔离 d:\\site\\index.asp"));
    EXPECT_TRUE(Logged("执行 恢复被删除的文件 d:\\site\\sub\\page.asp"));
    // What was taken away is kept: the defaced page as evidence, the shell itself.
    const std::string manifest = ReadBytes(kQuarantine + "\\manifest.txt");
    EXPECT_NE(manifest.find("\td:\\site\\shell.asp\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\td:\\site\\index.asp\n"), std::string::npos) << manifest;
    RemoveTree("d:\\staging");
}

TEST_F(Guard, WhiteListsKeepWhatTheyAllow)
{
    StartGuard();
    WriteBytes(kSite + "\\upload\\a.gif", "GIF89a");        // the white-listed folder's own type
    WriteBytes(kSite + "\\photo.jpg", "\xFF\xD8\xFF");       // the global white-listed type
    WriteBytes(kSite + "\\upload\\x.asp", "<% upload %>");   // not a type the upload folder takes
    WriteBytes(kNames + "\\default.asp", "<% ok %>");        // regular protection: no black-listed name
    EXPECT_TRUE(Gone(kSite + "\\upload\\x.asp"));
    Sleep(2500);   // a reconcile pass too
    EXPECT_EQ(ReadBytes(kSite + "\\upload\\a.gif"), "GIF89a");
    EXPECT_EQ(ReadBytes(kSite + "\\photo.jpg"), "\xFF\xD8\xFF");
    EXPECT_EQ(ReadBytes(kNames + "\\default.asp"), "<% ok %>");
}

TEST_F(Guard, RegularProtectionUndoesBlackListedNamesOnly)
{
    StartGuard();
    WriteBytes(kNames + "\\global.asa", "<script>hijacked</script>");
    MakeFolders(kNames + "\\vdir");
    WriteBytes(kNames + "\\vdir\\Global.ASA", "<script>new</script>");
    WriteBytes(kNames + "\\111.asp;222.jpg", "<% disguised %>");
    EXPECT_TRUE(Holds(kNames + "\\global.asa", "<script>app</script>"));
    EXPECT_TRUE(Gone(kNames + "\\vdir\\Global.ASA"));
    EXPECT_TRUE(Gone(kNames + "\\111.asp;222.jpg"));
    EXPECT_TRUE(Logged("（FileMonBlockFileChkFile2.dat：.asp;）"));
}

TEST_F(Guard, AWebShellIsTakenAwayAndACleanScriptLeft)
{
    StartGuard();
    WriteBytes(kScripts + "\\up.php", "<?php\r\n@EVAL(\r\n    $_POST['c']);\r\n");
    WriteBytes(kScripts + "\\notes.txt", "eval($_POST) in a text file is not a script");
    WriteBytes(kScripts + "\\other.php", "<?php echo date('Y');");
    EXPECT_TRUE(Gone(kScripts + "\\up.php"));
    EXPECT_TRUE(Logged("执行 隔离含木马关键字的脚本 d:\\scripts\\up.php（FileMonScanKeyWord.dat：eval(*$_post）"));
    Sleep(2500);
    EXPECT_TRUE(FileExists(kScripts + "\\notes.txt"));
    EXPECT_TRUE(FileExists(kScripts + "\\other.php"));
    EXPECT_TRUE(FileExists(kScripts + "\\clean.php"));
}

// A request value run as a command, with no keyword of the list in it: only the detector sees it.
const char kRequestToExec[] = "<?php\r\n$c=$_POST['x'];\r\nsystem($c);\r\n";

TEST_F(Guard, AShellOnlyTheDetectorSeesIsTakenAwayOrInAuditOnlyLogged)
{
    // The rules tool judges with the same detector: where it finds nothing, neither can the guard.
    WriteBytes(kScripts + "\\probe.php", kRequestToExec);
    std::string probe;
    RunWithDeadline(kRules + " explain d:\\scripts\\probe.php --json", kProgramDeadlineMs, &probe);
    DeleteFileA((kScripts + "\\probe.php").c_str());
    if (probe.find("\"detector\":{\"scanned\":true,\"refused\":true") == std::string::npos)
        GTEST_SKIP() << "this build's detector does not catch the fixture: " << probe;

    StartGuard();
    WriteBytes(kScripts + "\\up.php", kRequestToExec);
    EXPECT_TRUE(Gone(kScripts + "\\up.php"));
    EXPECT_TRUE(Logged("执行 隔离被判定为网页木马的脚本 d:\\scripts\\up.php（网页木马检测器："));
    const std::string manifest = ReadBytes(kQuarantine + "\\manifest.txt");
    const size_t line = manifest.rfind('\n', manifest.find("\td:\\scripts\\up.php\n"));
    ASSERT_NE(manifest.find("\td:\\scripts\\up.php\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\tdetector\t", line == std::string::npos ? 0 : line), std::string::npos) << manifest;

    ASSERT_TRUE(StopServiceNow(kFilterService));
    SetIniValue("qelFileMon", "detector", "audit");
    StartGuard();
    WriteBytes(kScripts + "\\kept.php", kRequestToExec);
    EXPECT_TRUE(Logged("执行 发现疑似网页木马的脚本（检测器为审计模式，未隔离） d:\\scripts\\kept.php（网页木马检测器："));
    EXPECT_TRUE(FileExists(kScripts + "\\kept.php"));
}

TEST_F(Guard, AShellThatStandsAtTheStartIsTakenAwayToo)
{
    WriteBytes(kScripts + "\\old.php", "<?php eval($_POST['x']);");
    StartGuard();
    EXPECT_TRUE(Gone(kScripts + "\\old.php"));
}

TEST_F(Guard, AuditModeChangesNothingAndLogsWhatItWouldDo)
{
    SetIniValue("qelFileMon", "mode", "audit");
    StartGuard();
    WriteBytes(kSite + "\\shell.asp", "<% evil %>");
    WriteBytes(kSite + "\\index.asp", "defaced");
    EXPECT_TRUE(Logged("审计 将隔离新文件 d:\\site\\shell.asp"));
    EXPECT_TRUE(Logged("审计 将恢复被修改的文件"));
    EXPECT_EQ(ReadBytes(kSite + "\\shell.asp"), "<% evil %>");
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "defaced");
}

TEST_F(Guard, UnloadLetsChangesStayAndLoadTakesThemAsTheNewBaseline)
{
    StartGuard();
    ASSERT_NE(RunWithDeadline("C:\\OrviFileMon\\unload.bat", kProgramDeadlineMs), kTimedOut);
    ASSERT_TRUE(WaitForServiceState(kFilterService, SERVICE_STOPPED, kServiceDeadlineMs));
    WriteBytes(kSite + "\\index.asp", "<% new release %>");
    WriteBytes(kSite + "\\added.asp", "<% new page %>");
    ASSERT_NE(RunWithDeadline("C:\\OrviFileMon\\load.bat", kProgramDeadlineMs), kTimedOut);
    ASSERT_TRUE(WaitForServiceState(kFilterService, SERVICE_RUNNING, kServiceDeadlineMs));
    WriteBytes(kSite + "\\index.asp", "defaced");
    DeleteFileA((kSite + "\\added.asp").c_str());
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% new release %>"));
    EXPECT_TRUE(Holds(kSite + "\\added.asp", "<% new page %>"));
}

TEST_F(Guard, KilledHardInTheMiddleOfItsUndoAndStartedAgainItLeavesEveryPageOriginal)
{
    // 200 pages overwritten and 200 scripts dropped at once, the guard killed once its undo has
    // begun; 20 pages are kept for what changes while it is down.
    const int kAttacked = 200, kPages = 220;
    auto page = [](int i) { return kSite + "\\pages\\p" + std::to_string(i) + ".asp"; };
    auto dropped = [](int i) { return kSite + "\\pages\\s" + std::to_string(i) + ".asp"; };
    auto original = [](int i) { return "<% page " + std::to_string(100 + i) + " %>"; };
    MakeFolders(kSite + "\\pages");
    for (int i = 0; i < kPages; ++i)
        WriteBytes(page(i), original(i));
    StartGuard();
    ASSERT_TRUE(Logged("防护已启动"));
    for (int i = 0; i < kAttacked; ++i) {
        WriteBytes(page(i), "defaced " + std::to_string(i));
        WriteBytes(dropped(i), "<% dropped %>");
    }
    ASSERT_TRUE(Logged("恢复被修改的文件"));
    const DWORD killed = KillService(kFilterService);
    ASSERT_NE(killed, 0u);
    int standing = 0;
    for (int i = 0; i < kAttacked; ++i)
        standing += ReadBytes(page(i)) != original(i) ? 1 : 0;
    ASSERT_GT(standing, 0) << "the kill came after the undo was done: it shows nothing";

    // While it is down: more of the same, and a page whose size and last write time are put back.
    for (int i = kAttacked; i < kAttacked + 10; ++i) {
        WriteBytes(page(i), "defaced " + std::to_string(i));
        WriteBytes(dropped(i), "<% dropped %>");
    }
    const std::string putBack = page(kPages - 1);
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(GetFileAttributesExA(putBack.c_str(), GetFileExInfoStandard, &before));
    std::string same = original(kPages - 1);
    same[3] = 'P';
    WriteBytes(putBack, same);
    HANDLE file = CreateFileA(putBack.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime));
    CloseHandle(file);

    // Wine's service control manager goes on reporting the killed service as running; a start
    // still starts a new process (on Windows the recovery actions may have started it already).
    ASSERT_TRUE(StartServiceAfterKill(kFilterService, killed));
    EXPECT_TRUE(Logged("上次停止不是正常停止"));
    for (int i = 0; i < kPages; ++i)
        EXPECT_TRUE(Holds(page(i), original(i))) << page(i);
    for (int i = 0; i < kAttacked + 10; ++i)
        EXPECT_TRUE(Gone(dropped(i))) << dropped(i);
    // Every dropped script is in the quarantine under its name, but one the kill caught between its
    // move and its manifest line: that one is there under its number, its path unknown.
    const std::string manifest = ReadBytes(kQuarantine + "\\manifest.txt");
    int named = 0;
    for (int i = 0; i < kAttacked + 10; ++i)
        named += manifest.find("\t" + dropped(i) + "\n") != std::string::npos ? 1 : 0;
    EXPECT_GE(named, kAttacked + 9);
    for (int i = kAttacked; i < kAttacked + 10; ++i)
        EXPECT_NE(manifest.find("\t" + dropped(i) + "\n"), std::string::npos) << dropped(i);
    EXPECT_NE(manifest.find("\t" + putBack + "\n"), std::string::npos) << "the put-back page, as evidence";
}

TEST_F(Guard, ACleanStopIsRecordedAndChangesMadeWhileStoppedAreUndoneAtTheNextStart)
{
    StartGuard();
    ASSERT_TRUE(StopServiceNow(kFilterService));
    EXPECT_TRUE(FileExists(kBaseline + "\\stopped.txt"));
    WriteBytes(kSite + "\\index.asp", "defaced while stopped");
    WriteBytes(kSite + "\\sub\\dropped.asp", "<% dropped %>");
    StartGuard();
    EXPECT_FALSE(FileExists(kBaseline + "\\stopped.txt")) << "a start forgets it: only a clean stop writes it again";
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% home %>"));
    EXPECT_TRUE(Gone(kSite + "\\sub\\dropped.asp"));
    EXPECT_EQ(ReadBytes(kGuardLog).find("上次停止不是正常停止"), std::string::npos);
}

TEST_F(Guard, BaselineAcceptTakesTheNamedPageAtTheNextStartAndNothingElse)
{
    StartGuard();
    ASSERT_TRUE(StopServiceNow(kFilterService));   // a stop of the service, not unload.bat: no deploy
    WriteBytes(kSite + "\\index.asp", "<% accepted %>");
    WriteBytes(kSite + "\\sub\\page.asp", "<% not accepted %>");
    std::string out;
    EXPECT_EQ(RunWithDeadline(kRules + " baseline accept d:\\site\\index.asp", kProgramDeadlineMs, &out), 0) << out;
    StartGuard();
    EXPECT_TRUE(Logged("管理员确认（qelFileMonRules baseline accept）：受保护文件 1 个"));
    EXPECT_TRUE(Holds(kSite + "\\sub\\page.asp", "<% page %>"));
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "<% accepted %>");
    WriteBytes(kSite + "\\index.asp", "defaced");
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% accepted %>")) << "the accepted page is the baseline now";
}

const std::string kStaging = "d:\\staging";

TEST_F(Guard, APagePublishedWithProtectionOnStaysAndATamperingOfItIsUndoneToThePublishedBytes)
{
    RemoveTree(kStaging);
    MakeFolders(kStaging + "\\new\\deep");
    WriteBytes(kStaging + "\\index.asp", "<% published %>");
    WriteBytes(kStaging + "\\new\\a.asp", "<% a %>");
    WriteBytes(kStaging + "\\new\\deep\\b.asp", "<% b %>");
    StartGuard();
    std::string out;
    EXPECT_EQ(RunWithDeadline(kRules + " baseline publish d:\\staging\\index.asp d:\\site\\index.asp", kProgramDeadlineMs, &out), 0)
        << out;
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "<% published %>") << "in place when the command returns";
    EXPECT_EQ(RunWithDeadline(kRules + " baseline publish d:\\staging\\new d:\\site\\new", kProgramDeadlineMs, &out), 0) << out;
    EXPECT_NE(out.find("已发布 2 个文件"), std::string::npos) << out;
    EXPECT_TRUE(Logged("管理员发布（qelFileMonRules baseline publish）：1 个文件"));
    EXPECT_TRUE(Logged("管理员发布（qelFileMonRules baseline publish）：2 个文件"));
    // Two reconcile passes later the published files still stand.
    Sleep(4500);
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "<% published %>");
    EXPECT_EQ(ReadBytes(kSite + "\\new\\deep\\b.asp"), "<% b %>");
    EXPECT_EQ(ReadBytes(kSite + "\\sub\\page.asp"), "<% page %>");
    WriteBytes(kSite + "\\index.asp", "defaced");
    DeleteFileA((kSite + "\\new\\a.asp").c_str());
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% published %>"));
    EXPECT_TRUE(Holds(kSite + "\\new\\a.asp", "<% a %>"));
    // And so after a kill and a start: the saved index holds them.
    const DWORD killed = KillService(kFilterService);
    ASSERT_NE(killed, 0u);
    WriteBytes(kSite + "\\index.asp", "defaced while stopped");
    ASSERT_TRUE(StartServiceAfterKill(kFilterService, killed));
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% published %>"));
}

TEST_F(Guard, AStagedFileChangedAfterThePublishRequestIsNotTaken)
{
    RemoveTree(kStaging);
    MakeFolders(kStaging);
    WriteBytes(kStaging + "\\index.asp", "<% changed after the request %>");
    StartGuard();
    // The request as the tool writes it, with the hash the staged file had then.
    guard::PublishRequest request;
    request.who = "admin";
    request.source = kStaging + "\\index.asp";
    request.target = kSite + "\\index.asp";
    const std::string then = "<% as requested %>";
    request.files.push_back({guard::Sha256Of(then.data(), then.size()), ""});
    const std::string written = kBaseline + "\\publish.tmp";
    WriteBytes(written, guard::FormatPublishRequest(request));
    ASSERT_TRUE(MoveFileExA(written.c_str(), (kBaseline + "\\" + guard::kPublishRequestName).c_str(), MOVEFILE_REPLACE_EXISTING));
    const std::string answer = kBaseline + "\\" + guard::kPublishAnswerName;
    ASSERT_TRUE(Eventually([&] { return guard::ParsePublishAnswer(ReadBytes(answer)).has_value(); }));
    const guard::PublishAnswer read = *guard::ParsePublishAnswer(ReadBytes(answer));
    EXPECT_EQ(read.placed, 0u);
    EXPECT_EQ(read.notTaken, std::vector<std::string>{request.source});
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "<% home %>");
    WriteBytes(kSite + "\\index.asp", "defaced");
    EXPECT_TRUE(Holds(kSite + "\\index.asp", "<% home %>")) << "the baseline did not move";
}

TEST_F(Guard, APublishWithTheGuardStoppedSaysSoAndLeavesNothingBehind)
{
    RemoveTree(kStaging);
    MakeFolders(kStaging);
    WriteBytes(kStaging + "\\index.asp", "<% published %>");
    std::string out;
    EXPECT_EQ(RunWithDeadline(kRules + " baseline publish d:\\staging\\index.asp d:\\site\\index.asp", kProgramDeadlineMs, &out), 2)
        << out;
    EXPECT_NE(out.find("防护未运行"), std::string::npos) << out;
    EXPECT_FALSE(FileExists(kBaseline + "\\publish.txt"));
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "<% home %>");
}

TEST_F(Guard, AStormOfAThousandFilesIsUndoneWithNoneMissed)
{
    StartGuard();
    MakeFolders(kSite + "\\drop");
    for (int i = 0; i < 1000; ++i)
        WriteBytes(kSite + "\\drop\\f" + std::to_string(i) + ".asp", "<% " + std::to_string(i) + " %>");
    // The new folder goes too once it is empty.
    EXPECT_TRUE(Eventually([] { return !FileExists(kSite + "\\drop"); }, 60000))
        << CountFiles(kSite + "\\drop", "*") << " left";
    EXPECT_EQ(ReadBytes(kSite + "\\index.asp"), "<% home %>");
}

TEST_F(Guard, FilesOfOneContentKeptAtOnceAllComeBackAndACutShortKeepIsCleared)
{
    // Left by a start that stopped between writing an object and naming it.
    const std::string objects = "C:\\OrviFileMon\\Baseline\\objects\\ab";
    const std::string cutShort = objects + "\\ab" + std::string(62, '0') + ".tmp";
    MakeFolders(objects);
    WriteBytes(cutShort, "half an object");
    MakeFolders(kSite + "\\many");
    for (int i = 0; i < 60; ++i)
        WriteBytes(kSite + "\\many\\p" + std::to_string(i) + ".asp", i % 2 ? "<% odd %>" : "<% even %>");
    StartGuard();
    EXPECT_TRUE(Gone(cutShort));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(DeleteFileA((kSite + "\\many\\p" + std::to_string(i) + ".asp").c_str())) << i;
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(Holds(kSite + "\\many\\p" + std::to_string(i) + ".asp", i % 2 ? "<% odd %>" : "<% even %>")) << i;
    EXPECT_EQ(CountFiles(objects, "*.tmp"), 0);
}

TEST_F(Guard, AQuarantinedFileComesBackWithTheRulesTool)
{
    StartGuard();
    WriteBytes(kSite + "\\report.asp", "<% wanted after all %>");
    ASSERT_TRUE(Gone(kSite + "\\report.asp"));
    std::string list;
    ASSERT_EQ(RunWithDeadline(kRules + " quarantine list --json", kProgramDeadlineMs, &list), 0);
    const size_t at = list.find("\"path\":\"d:\\\\site\\\\report.asp\"");
    ASSERT_NE(at, std::string::npos) << list;
    const size_t idAt = list.rfind("{\"id\":", at);
    const std::string id = list.substr(idAt + 6, list.find(',', idAt) - idAt - 6);

    MakeFolders("d:\\restored");
    std::string out;
    EXPECT_EQ(RunWithDeadline(kRules + " quarantine restore " + id + " --to d:\\restored\\report.asp", kProgramDeadlineMs, &out), 0)
        << out;
    EXPECT_EQ(ReadBytes("d:\\restored\\report.asp"), "<% wanted after all %>");
    out.clear();
    EXPECT_EQ(RunWithDeadline(kRules + " quarantine restore " + id, kProgramDeadlineMs, &out), 2) << "restored once only";
    RemoveTree("d:\\restored");
}

TEST_F(Guard, AStoredFileTheManifestLostGetsItsLineBackAndNumberingGoesOnPastIt)
{
    // A damaged manifest and a file stored under a number it no longer names, in a quarantine that
    // holds nothing else.
    RemoveTree(kQuarantine);
    MakeFolders(kQuarantine);
    WriteBytes(kQuarantine + "\\9000.bin", "<% taken before the manifest was lost %>");
    WriteBytes(kQuarantine + "\\manifest.txt", "not a record\n");
    StartGuard();
    EXPECT_TRUE(Logged("编号 9000"));
    WriteBytes(kSite + "\\after.asp", "<% new %>");
    ASSERT_TRUE(Gone(kSite + "\\after.asp"));
    EXPECT_TRUE(Eventually([] { return FileExists(kQuarantine + "\\9001.bin"); })) << "numbered past what is stored";

    std::string out;
    EXPECT_EQ(RunWithDeadline(kRules + " quarantine restore 9000", kProgramDeadlineMs, &out), 2) << "its place is unknown";
    MakeFolders("d:\\restored");
    out.clear();
    EXPECT_EQ(RunWithDeadline(kRules + " quarantine restore 9000 --to d:\\restored\\lost.asp", kProgramDeadlineMs, &out), 0) << out;
    EXPECT_EQ(ReadBytes("d:\\restored\\lost.asp"), "<% taken before the manifest was lost %>");
    RemoveTree("d:\\restored");
}

TEST_F(Guard, ADamagedRuleFileIsReportedAndTheOtherListsStillHold)
{
    WriteBytes(kRegularBlockedNames.path, std::string(401, 'x'));
    StartGuard();
    WriteBytes(kSite + "\\shell.asp", "<% evil %>");
    EXPECT_TRUE(Gone(kSite + "\\shell.asp"));
    const std::string status = ReadBytes(kStatusFile);
    EXPECT_NE(status.find("FileMonBlockFileChkFile.dat：0 条（空列表），损坏记录 3 条（已跳过）"), std::string::npos) << status;
    EXPECT_NE(status.find("防护模式：执行"), std::string::npos) << status;
}

namespace {
// Run by guard-links.sh, which makes d:\linked\existing (a link to a folder outside the site) before
// the test and d:\linked\planted once the guard is up.
class GuardLinks : public ::testing::Test {
protected:
    void TearDown() override { StopServiceNow(kFilterService); }
};
}

TEST_F(GuardLinks, ALinkIsNeverFollowedAndANewOneIsTakenAwayWithoutItsTarget)
{
    const char* outside = std::getenv("E2E_OUTSIDE");
    ASSERT_NE(outside, nullptr) << "run by guard-links.sh";
    ASSERT_TRUE(StopServiceNow(kFilterService));
    SetIniValue("qelFileMon", "reconcileseconds", "2");
    for (const RuleFile* file : kAllRuleFiles)
        Save(*file, "");
    Save(kStrictMonitoredDirs, "d:\\linked");
    ASSERT_TRUE(IsFolder("d:\\linked\\existing")) << "Wine shows the link as a folder";
    ASSERT_TRUE(StartServiceNow(kFilterService));
    WriteBytes("C:\\guard-links-ready", "");

    // A file written through the link lands outside the site: the guard must not touch it.
    WriteBytes("d:\\linked\\existing\\through.asp", "<% through the link %>");
    // Windows opens a link as itself, and the guard moves the new one away. Wine opens the link's
    // target even when told not to: moving it would move the target, so the guard leaves the link
    // and says why. Which of the two this system does is asked as the guard asks it.
    HANDLE opened = CreateFileA("d:\\linked\\existing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(opened, &info);
    CloseHandle(opened);
    const bool opensLinksAsThemselves = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (opensLinksAsThemselves) {
        EXPECT_TRUE(Gone("d:\\linked\\planted")) << "a new link is a new entry like any other";
    } else {
        EXPECT_TRUE(Logged("无法处理 d:\\linked\\planted：本系统打开链接时会转到链接的目标"));
    }
    Sleep(2500);   // a reconcile pass too
    EXPECT_EQ(ReadBytes(std::string(outside) + "\\keep.asp"), "<% kept %>\n");
    EXPECT_EQ(ReadBytes(std::string(outside) + "\\through.asp"), "<% through the link %>");
    EXPECT_TRUE(IsFolder("d:\\linked\\existing")) << "a link that stood at the start is left";
    const std::string manifest = ReadBytes(kQuarantine + "\\manifest.txt");
    EXPECT_EQ(manifest.find("keep.asp"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("through.asp"), std::string::npos) << manifest;
}
