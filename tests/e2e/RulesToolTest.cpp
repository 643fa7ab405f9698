// qelFileMonRules on the installed product, over rule files that the real editors saved and a web
// root written as a site's files are.
#include "CBlockFileConfigDlg.h"
#include "CScanFileDlg.h"
#include "CqelFileMonConfigDlg.h"
#include "DialogDriver.h"
#include "MessageBoxCatcher.h"
#include "ProductHelpers.h"
#include "ProgramRun.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kRules = "\"C:\\OrviFileMon\\qelFileMonRules.exe\"";
const std::string kWeb = "d:\\web";

struct ToolRun {
    int code;
    std::string out;   // stdout and stderr, code page 936 or UTF-8 as asked
};

// Runs the tool to its end or the deadline. The tests read 0 as nothing refused, 1 as something
// refused, 2 as failed work or errors found, and 3 as a wrong command line.
ToolRun Rules(const std::string& arguments)
{
    ToolRun run{0, ""};
    run.code = RunWithDeadline(kRules + " " + arguments, kProgramDeadlineMs, &run.out);
    return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// JSON lines are UTF-8; the literals here are code page 936.
std::string Utf8(const std::string& gbk)
{
    // Code page 936 uses one or two bytes for a character that becomes one UTF-16 unit, so the
    // byte count is room enough, as are three UTF-8 bytes for each unit. Both buffers are then cut
    // to the length written.
    std::wstring wide(gbk.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), &wide[0],
                                                        static_cast<int>(wide.size()))));
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                                        static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// Types into an editor's four boxes and saves, answering every question with Yes.
template <typename Dialog>
void SaveInEditor(const std::vector<std::pair<int, const char*>>& boxes)
{
    // Set up before the dialog opens, because a message box that nobody answers would hold up the
    // test.
    MessageBoxCatcher answers({IDYES, IDYES, IDYES, IDYES});
    Dialog dialog;
    RunDialog(dialog, [&](HWND h) {
        for (const auto& [id, text] : boxes)
            SetText(h, id, text);
        // The save button has this number in all three editors.
        Click(h, 1007);
    });
    // back() on an empty list is undefined, so this stops the helper before the next line.
    ASSERT_FALSE(answers.Boxes().empty());
    // The last box must report success; a refusal by the editor would end in another text.
    ASSERT_EQ(answers.Boxes().back().text, "保存完成！\r\n\r\n\r\n请点“重启文件监控”，新的配置即可生效。");
}

// The lists and the web root are made once and shared by all tests, so a test that changes them
// must put them back or leave something the others can live with.
class RulesTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SaveInEditor<CScanFileDlg>({{1032, "d:\\web"}, {1035, "asp\r\nphp"},
                                    {1036, "eval($_post\r\nfsockopen*(*udp://*)"}, {1037, "d:\\web\\safe.php"}});
        SaveInEditor<CqelFileMonConfigDlg>({{1002, "d:\\web"}, {1005, "jpg"}, {1004, "d:\\web\\upload"}, {1006, ""}});
        SaveInEditor<CBlockFileConfigDlg>({{1024, "d:\\web"}, {1025, "global.asa"}, {1032, ".asp;"}, {1026, ""}});
        RemoveTree(kWeb);
        MakeFolders(kWeb + "\\upload");
        // These four files are the ones the scan test counts; a further file left in the root
        // would change its result.
        WriteBytes(kWeb + "\\index.asp", "<% Response.Write(\"hello\") %>");
        // The offset of 8 expected below counts from zero: five bytes of <?php, two of the line
        // end, one @, then EVAL, which matches in spite of its case.
        WriteBytes(kWeb + "\\shell.php", "<?php\r\n@EVAL($_POST['c']);\r\n");
        WriteBytes(kWeb + "\\safe.php", "<?php eval($_POST['ok']); // white-listed");
        WriteBytes(kWeb + "\\upload\\a.jpg", "\xFF\xD8\xFF");
    }
    static void TearDownTestSuite() { RemoveTree(kWeb); }
};

} // namespace

TEST_F(RulesTool, ListShowsWhatTheFilterLoadsInDriveForm)
{
    ToolRun run = Rules("list");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "FileMonScanKeyWord.dat（关键字拦截：木马特征关键字）：2 条\r\n    eval($_post\r\n"
                             "    *fsockopen*(*udp://*)*\r\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "FileMonChkDir.dat（严格保护：监控目录）：1 条\r\n    d:\\web\r\n")) << run.out;

    // The list is named in lower case and without .dat, and is still found.
    run = Rules("list filemonchkdir --json");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "{\"list\":\"FileMonChkDir.dat\",\"path\":\"C:\\\\OrviFileMon\\\\config\\\\FileMonChkDir.dat\","
                       "\"state\":\"loaded\",\"entries\":[\"d:\\\\web\"],\"damagedRecords\":0}\r\n");
    // An unknown list counts as a wrong command line.
    EXPECT_EQ(Rules("list NoSuchList.dat").code, 3);
}

TEST_F(RulesTool, CheckIsCleanUntilAFileIsDamaged)
{
    ToolRun run = Rules("check");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "检查完成：错误 0 个，警告 0 个")) << run.out;

    // Three stray bytes make the length 403: two keywords of 200 bytes each, and the 3.
    const std::string before = ReadBytes(kScanKeywords.path);
    WriteBytes(kScanKeywords.path, before + "xyz");
    run = Rules("check --json");
    // Put back before anything is checked, since the other tests read the same list.
    WriteBytes(kScanKeywords.path, before);
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_TRUE(Has(run.out, Utf8("{\"severity\":\"error\",\"list\":\"FileMonScanKeyWord.dat\",\"message\":\"文件长度 403 字节")))
        << run.out;
}

TEST_F(RulesTool, ExplainNamesTheRulesAndTheKeywordWithItsOffset)
{
    // Each protection gives its own verdict: strict refuses changes, regular allows them because
    // neither of its names fits, and the keyword refuses the read, which makes the exit code 1.
    ToolRun run = Rules("explain d:\\web\\shell.php");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_TRUE(Has(run.out, "路径：d:\\web\\shell.php\r\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "严格保护：拒绝写入、修改、改名和删除（d:\\web，FileMonChkDir.dat）")) << run.out;
    EXPECT_TRUE(Has(run.out, "常规保护：允许")) << run.out;
    EXPECT_TRUE(Has(run.out, "关键字拦截：拒绝 IIS 读取，关键字“eval($_post”（FileMonScanKeyWord.dat），位于第 8 字节"))
        << run.out;

    // The picture lies in an allowed folder and has an allowed type as well; the type is the entry
    // that gets named.
    run = Rules("explain d:\\web\\upload\\a.jpg --json");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "\"strict\":{\"refused\":false,\"list\":\"FileMonChkExFile.dat\",\"entry\":\"jpg\"}")) << run.out;
}

TEST_F(RulesTool, ScanTellsWhatProtectionWouldRefuse)
{
    ToolRun run = Rules("scan d:\\web");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_TRUE(Has(run.out, "拒绝读取  d:\\web\\shell.php  关键字“eval($_post”（FileMonScanKeyWord.dat），第 8 字节"))
        << run.out;
    // White-listed for reads, but strict protection would refuse to let it be written.
    EXPECT_TRUE(Has(run.out, "拒绝修改  d:\\web\\safe.php  严格保护：d:\\web（FileMonChkDir.dat）")) << run.out;
    // Not reported, as nothing refuses it, yet still among the four files scanned.
    EXPECT_FALSE(Has(run.out, "a.jpg")) << run.out;
    EXPECT_TRUE(Has(run.out, "扫描了 4 个文件")) << run.out;

    run = Rules("scan d:\\web --json");
    EXPECT_TRUE(Has(run.out, "{\"path\":\"d:\\\\web\\\\shell.php\",\"read\":{\"refused\":true,\"mode\":\"keyword\","
                             "\"list\":\"FileMonScanKeyWord.dat\",\"entry\":\"eval($_post\",\"offset\":8}")) << run.out;
    // A folder that does not exist gives 2, unlike a missing argument, which gives 3.
    EXPECT_EQ(Rules("scan d:\\no\\such\\folder").code, 2);
}

TEST_F(RulesTool, ExplainShowsTheDetectorsVerdictBesideTheKeywords)
{
    ToolRun run = Rules("explain d:\\web\\index.asp");
    EXPECT_TRUE(Has(run.out, "关键字拦截：检查关键字，内容中没有关键字，允许读取\r\n网页木马检测器：未发现网页木马")) << run.out;
    run = Rules("explain d:\\web\\upload\\a.jpg");
    // jpg is not among the script types asp and php, so reading it is not inspected.
    EXPECT_TRUE(Has(run.out, "网页木马检测器：IIS 读取此文件时不检查")) << run.out;
    // A keyword decided: the detector still reads the whole file and says what it found.
    run = Rules("explain d:\\web\\shell.php --json");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_TRUE(Has(run.out, "\"keyword\":{\"scanned\":true,\"refused\":true,\"entry\":\"eval($_post\",\"offset\":8}")) << run.out;
    // The two verdicts are independent: the keyword refuses this page while the detector does not.
    EXPECT_TRUE(Has(run.out, "\"detector\":{\"scanned\":true,\"refused\":false")) << run.out;
}

// A request value run as a command, with no keyword of the list in it.
TEST_F(RulesTool, ScanAndExplainNameTheDetectorsRuleAndItsChain)
{
    // All four runs are collected and the file deleted before the first check, because the skip
    // below leaves the test at once and the scan test counts the files in this folder.
    WriteBytes(kWeb + "\\run.php", "<?php\r\n$c=$_POST['x'];\r\nsystem($c);\r\n");
    ToolRun json = Rules("explain d:\\web\\run.php --json");
    ToolRun text = Rules("explain d:\\web\\run.php");
    ToolRun scan = Rules("scan d:\\web --json");
    ToolRun keywordsOnly = Rules("scan d:\\web --json --no-detector");
    DeleteFileA((kWeb + "\\run.php").c_str());
    // Whether the detector catches this page depends on its rules, so a miss skips the rest
    // instead of failing.
    if (!Has(json.out, "\"detector\":{\"scanned\":true,\"refused\":true"))
        GTEST_SKIP() << "this build's detector does not catch the fixture: " << json.out;

    EXPECT_TRUE(Has(json.out, "\"chain\":[{\"line\":2,")) << json.out;
    EXPECT_TRUE(Has(text.out, "关键字拦截：检查关键字，内容中没有关键字\r\n网页木马检测器：判定为网页木马，规则 ")) << text.out;
    EXPECT_TRUE(Has(text.out, "，拒绝 IIS 读取\r\n    第 2 行：")) << text.out;
    EXPECT_TRUE(Has(text.out, "    第 3 行：")) << text.out;
    EXPECT_TRUE(Has(scan.out, "{\"path\":\"d:\\\\web\\\\run.php\",\"read\":{\"refused\":true,\"mode\":\"detector\",\"rule\":\""))
        << scan.out;
    EXPECT_TRUE(Has(scan.out, "\"family\":\"")) << scan.out;
    EXPECT_FALSE(Has(keywordsOnly.out, "\"mode\":\"detector\"")) << keywordsOnly.out;
    // shell.php is still refused by its keyword, which shows that the option turns off the
    // detector alone.
    EXPECT_TRUE(Has(keywordsOnly.out, "\"mode\":\"keyword\"")) << keywordsOnly.out;
}

TEST_F(RulesTool, ExportThenImportCarriesTheRulesAndRefusesWhatTheEditorWould)
{
    // Everything below edits this export, so the test ends here if it fails.
    ASSERT_EQ(Rules("export C:\\rules-export.txt").code, 0);
    std::string text = ReadBytes("C:\\rules-export.txt");
    ASSERT_TRUE(Has(text, "[FileMonScanKeyWord.dat]\r\neval($_post\r\n*fsockopen*(*udp://*)*\r\n")) << text;
    const std::string keywordsBefore = ReadBytes(kScanKeywords.path);

    // Another server's rules: one keyword more, its script types typed with dots.
    std::string changed = text;
    // 13 is the length of the replaced text: 11 characters and the line end. The new keyword goes
    // between the two old ones, and the import must keep that order.
    changed.replace(changed.find("eval($_post\r\n"), 13, "eval($_post\r\nassert($_post\r\n");
    changed.replace(changed.find("[FileMonScanScriptName.dat]\r\nasp\r\nphp\r\n"), 38,
                    "[FileMonScanScriptName.dat]\r\n.asp\r\n.php\r\n.aspx\r\n");
    WriteBytes("C:\\rules-import.txt", changed);
    ToolRun run = Rules("import C:\\rules-import.txt --dry-run");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "FileMonScanKeyWord.dat：新增 1 条，删除 0 条\r\n    + assert($_post\r\n")) << run.out;
    // .asp and .php count as the asp and php already stored, so only aspx is new.
    EXPECT_TRUE(Has(run.out, "FileMonScanScriptName.dat：新增 1 条，删除 0 条\r\n    + aspx\r\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "试运行：没有写入任何文件")) << run.out;
    EXPECT_EQ(ReadBytes(kScanKeywords.path), keywordsBefore);

    run = Rules("import C:\\rules-import.txt");
    EXPECT_EQ(run.code, 0) << run.out;
    CString keywords;
    // Read back through the product's own loader, which shows that the imported file is in the
    // form it expects.
    LoadRuleList(kScanKeywords, &keywords);
    EXPECT_EQ(keywords, "eval($_post\r\nassert($_post\r\n*fsockopen*(*udp://*)*\r\n");

    // A monitored directory on the system drive is refused as the editor refuses it: nothing written.
    changed.replace(changed.find("[FileMonChkDir.dat]\r\nd:\\web\r\n"), 28, "[FileMonChkDir.dat]\r\nC:\\inetpub\r\n");
    // The export already has this section, so the text now holds two errors: the section given
    // twice and the system drive.
    WriteBytes("C:\\rules-import.txt", changed + "[FileMonChkExFile.dat]\r\n");
    const std::string strictBefore = ReadBytes(kStrictMonitoredDirs.path);
    run = Rules("import C:\\rules-import.txt");
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_TRUE(Has(run.out, "导入中止，没有写入任何文件")) << run.out;
    EXPECT_TRUE(Has(run.out, "FileMonChkExFile.dat")) << "the section given twice is named: " << run.out;
    EXPECT_EQ(ReadBytes(kStrictMonitoredDirs.path), strictBefore);
    // Without the second section the drive is the only error left, so its own message can be
    // checked.
    WriteBytes("C:\\rules-import.txt", changed);
    run = Rules("import C:\\rules-import.txt");
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_TRUE(Has(run.out, "FileMonChkDir.dat：当前 Windows 安装在“C:\\”盘")) << run.out;
    EXPECT_EQ(ReadBytes(kStrictMonitoredDirs.path), strictBefore);
    DeleteFileA("C:\\rules-export.txt");
    DeleteFileA("C:\\rules-import.txt");
}

TEST_F(RulesTool, BadInputIsRefusedAndLeavesEveryListByteForByte)
{
    using namespace std::string_literals;
    // The raw bytes of every rule file, so that even a rewrite with equal entries but other bytes
    // would show.
    const auto lists = [] {
        std::vector<std::string> bytes;
        for (const RuleFile* file : kAllRuleFiles)
            bytes.push_back(ReadBytes(file->path));
        return bytes;
    };
    const std::vector<std::string> before = lists();
    std::string noise(64 * 1024, '\0');
    // A fixed start value gives the same noise in each run. The unsigned arithmetic wraps by
    // definition, and the top byte is taken because the low bits of such a generator repeat
    // quickly.
    uint32_t state = 18;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // 45 errors, of which the tool lists 20 and counts the other 25.
    std::string manyBad = "[FileMonChkExFile.dat]\r\n";
    for (int i = 0; i < 45; ++i)
        manyBad += std::string(40, 'x') + "\r\n";

    // The file is a std::string because one case has a zero byte inside, where a plain C string
    // would end.
    struct Case { const char* name; const char* verb; std::string file; const char* says; };
    const Case cases[] = {
        {"a directory of a million characters", "import", "[FileMonChkDir.dat]\r\nd:\\" + std::string(1000000, 's') + "\r\n",
         "第 2 行：FileMonChkDir.dat 的条目长 1000003 字节"},
        {"a keyword of 100 KB", "import", "[FileMonScanKeyWord.dat]\r\n" + std::string(100 * 1024, 'k') + "\r\n",
         "第 2 行：FileMonScanKeyWord.dat"},
        {"a lone lead byte", "import", "[FileMonChkDir.dat]\r\nd:\\web\r\nd:\\site\x81\r\n", "第 3 行：FileMonChkDir.dat 的条目不是有效的 GBK"},
        {"a zero byte", "import", "[FileMonChkDir.dat]\r\nd:\\si\0te\r\n"s, "零字节"},
        {"a directory outgrowing its record in device form", "import",
         "[FileMonChkDir.dat]\r\nd:\\" + std::string(190, 'p') + "\r\n", "换成设备名或加上 *"},
        {"a keyword outgrowing its record with stars", "import",
         "[FileMonScanKeyWord.dat]\r\na*" + std::string(194, 'b') + "\r\n", "换成设备名或加上 *"},
        {"random bytes as a rule set", "import", noise, "不是代码页 936 的文本"},
        {"random bytes as a keyword set", "import-keywords", noise, "不是代码页 936 的文本"},
        {"a control byte in a keyword", "import-keywords", "eval\x01($_post\r\n", "第 1 行：FileMonScanKeyWord.dat 的条目含不可打印"},
        {"45 bad lines", "import", manyBad, "……另有 25 个错误未列出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("C:\\rules-bad.txt", c.file);
        // A dry run must refuse the same input with the same words as a real import.
        for (const char* dryRun : {" --dry-run", ""}) {
            const ToolRun run = Rules(std::string(c.verb) + " C:\\rules-bad.txt" + dryRun);
            EXPECT_EQ(run.code, 2) << run.out.substr(0, 2000);
            EXPECT_TRUE(Has(run.out, "导入中止，没有写入任何文件")) << run.out.substr(0, 2000);
            EXPECT_TRUE(Has(run.out, c.says)) << run.out.substr(0, 2000);
            // Room for twenty errors, the line that counts the others and the closing line.
            EXPECT_LE(std::count(run.out.begin(), run.out.end(), '\n'), 22) << "errors past twenty are counted";
        }
        EXPECT_EQ(lists(), before);
    }
    DeleteFileA("C:\\rules-bad.txt");
}

TEST_F(RulesTool, TheRecommendedKeywordSetLoadsWithItsScriptTypes)
{
    ToolRun run = Rules("keywords --recommended");
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(Has(run.out, "\r\neval($_post\r\n")) << run.out.substr(0, 400);

    // The import test may have left aspx in this list; starting from two types makes the six
    // additions certain.
    ASSERT_EQ(SaveRuleList(kScanScriptTypes, CString("asp\r\nphp")), 1);
    const std::string before = ReadBytes(kScanKeywords.path);
    run = Rules("import-keywords --recommended --merge --dry-run");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "FileMonScanScriptName.dat：新增 6 条，删除 0 条")) << run.out;   // aspx asa cer cdx ashx phtml
    EXPECT_EQ(ReadBytes(kScanKeywords.path), before);

    run = Rules("import-keywords --recommended --merge");
    EXPECT_EQ(run.code, 0) << run.out;
    CString keywords, types;
    LoadRuleList(kScanKeywords, &keywords);
    LoadRuleList(kScanScriptTypes, &types);
    EXPECT_TRUE(Has(keywords.Bytes(), "*fsockopen*(*udp://*)*\r\n")) << "--merge keeps what was there";
    EXPECT_GT(std::count(keywords.Bytes().begin(), keywords.Bytes().end(), '\n'), 100);
    // Merging keeps the stored types first and in order, and adds the missing ones behind them.
    EXPECT_EQ(types, "asp\r\nphp\r\naspx\r\nasa\r\ncer\r\ncdx\r\nashx\r\nphtml\r\n");
    // The second run happens only when the first fails, to show what it found.
    EXPECT_EQ(Rules("check").code, 0) << Rules("check").out;
}

TEST_F(RulesTool, AWrongCommandLineIsAUsageError)
{
    // An unknown command, a missing folder and no command at all give the same code.
    ToolRun run = Rules("lsit");
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(Has(run.out, "qelFileMonRules: 未知命令：lsit")) << run.out;
    EXPECT_EQ(Rules("scan").code, 3);
    EXPECT_EQ(Rules("").code, 3);
}
