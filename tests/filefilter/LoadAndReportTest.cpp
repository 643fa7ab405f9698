// The filter's start on real files in a scratch folder: what the status file and the event log
// say about every list.
#include "DriveDevices.h"
#include "FilterService.h"
#include "FilterTexts.h"
#include "RuleList.h"
#include "RuleLoader.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

namespace {

// A fixed folder shared by every test of the fixture, which deletes it before and after each one;
// two runs at the same time would remove each other's files.
const std::string kRoot = "C:\\filefilter-test";
const std::string kConfig = kRoot + "\\config";
const std::string kStatus = kRoot + "\\Log\\status.txt";

struct Event {
    bool warning;
    std::string text;
};

// Keeps ordinary events in order and copies their text, so the checks do not depend on the
// caller's buffer. Guard events are ignored.
class RecordingSink : public ff::EventSink {
public:
    void Report(bool warning, const char* text) override { events.push_back({warning, text}); }
    void ReportGuard(guard::GuardEvent, const char*) override {}
    std::vector<Event> events;
};

std::string PathOf(const RuleFile& file) { return kConfig + "\\" + file.name; }

// Writes through the same SaveRuleList the rule store offers, with the file's own record width and
// flags, so the loader meets genuine content. A failed ASSERT here leaves only this helper, not
// the test that called it.
void Save(const RuleFile& file, const char* text)
{
    ASSERT_EQ(SaveRuleList(PathOf(file).c_str(), file.checkDirectories, file.recordWidth, file.useDeviceNames, CString(text)), 1);
}

class LoadAndReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an aborted run may have left. Only the config folder is made; the Log folder
        // is missing, so the status file can appear only if the code under test creates its
        // folder.
        RemoveTree(kRoot);
        MakeFolders(kConfig);
    }
    void TearDown() override { RemoveTree(kRoot); }

    RecordingSink sink;
};

} // namespace

TEST_F(LoadAndReport, StatusFileAndEventTellEveryListWithItsEntriesAndProblems)
{
    // Directory lists are stored in device form, so the expected status text needs the real device
    // name of d:, including its final backslash.
    const std::string device = DeviceOfDrive('d');
    ASSERT_FALSE(device.empty()) << "the test bed's d: has no volume device name";
    Save(kStrictMonitoredDirs, "d:\\home\\web1\\wwwroot");
    // "mdb" repeats "MDB" in another case, so this list counts two entries. With one each from the
    // strict directories, the keywords and the undamaged scan record, the total is five.
    Save(kStrictAllowedTypes, "MDB\r\nmdb\r\nLDB");
    Save(kScanKeywords, "eval(");
    Save(kRegularBlockedNames, "");
    // Two records, the second one's terminator broken.
    Save(kScanMonitoredDirs, "d:\\web\r\ne:\\web");
    std::string damaged = ReadBytes(PathOf(kScanMonitoredDirs));
    ASSERT_EQ(damaged.size(), 400u);
    // Records here are 200 bytes, so offset 399 is the last byte of the second one. XOR with a
    // nonzero value is certain to change it, and the first record stays readable.
    damaged[399] = static_cast<char>(damaged[399] ^ 0x55);
    WriteBytes(PathOf(kScanMonitoredDirs), damaged);
    // A file of zero bytes counts as unreadable, unlike a list saved empty, which is reported as
    // having no entries.
    WriteBytes(PathOf(kScanAllowedPaths), "");

    std::vector<ff::ListReport> reports = ff::LoadAndReport(kConfig.c_str(), kStatus.c_str(), sink, nullptr);
    ASSERT_EQ(reports.size(), 12u);

    const std::string status = ReadBytes(kStatus);
    // The start time differs on every run, so the comparison stops just before it.
    const std::string head = "qelFileMon 文件监控服务：启动时加载的规则列表\r\n启动时间：";
    EXPECT_EQ(status.compare(0, head.size(), head), 0) << status;
    const std::string expectedParts[] = {
        "规则列表 12 个，条目共 5 条；缺失 6 个，有损坏记录 1 个\r\n",
        "\r\n" + PathOf(kStrictMonitoredDirs) + "：1 条\r\n    d:\\home\\web1\\wwwroot    [" + device +
            "home\\web1\\wwwroot]\r\n\r\n",
        "\r\n" + PathOf(kStrictAllowedTypes) + "：2 条\r\n    MDB\r\n    LDB\r\n\r\n",
        "\r\n" + PathOf(kStrictAllowedDirs) + "：文件缺失\r\n\r\n",
        "\r\n" + PathOf(kRegularBlockedNames) + "：0 条（空列表）\r\n\r\n",
        "\r\n" + PathOf(kScanMonitoredDirs) + "：1 条，损坏记录 1 条（已跳过）\r\n    d:\\web    [" + device + "web]\r\n\r\n",
        "\r\n" + PathOf(kScanKeywords) + "：1 条\r\n    eval(\r\n\r\n",
        "\r\n" + PathOf(kScanAllowedPaths) + "：无法读取（空文件、过大或一直被占用）\r\n",
    };
    // Each part is searched for anywhere in the text, so the order of the lists is not tested; the
    // leading line break still ties every path to the start of a line.
    for (const std::string& part : expectedParts)
        EXPECT_NE(status.find(part), std::string::npos) << part << "\nin:\n" << status;
    EXPECT_EQ(status.substr(status.size() - 2), "\r\n");

    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_TRUE(sink.events[0].warning);
    EXPECT_EQ(sink.events[0].text,
              "qelFileMon 已启动：规则列表 12 个，条目共 5 条。"
              "\r\n缺失：FileMonChkExDir.dat、FileMonChkExDirFile.dat、FileMonBlockFileChkDir.dat、"
              "FileMonBlockFileChkFile2.dat、FileMonBlockFileChkExDir.dat、FileMonScanScriptName.dat"
              "\r\n无法读取：FileMonScanExDir.dat"
              "\r\n有损坏记录：FileMonScanDir.dat");
}

TEST_F(LoadAndReport, TwelveGoodListsGiveAnInformationEvent)
{
    for (const RuleFile* file : kAllRuleFiles)
        Save(*file, file->checkDirectories ? "d:\\web" : "asp");
    ff::LoadAndReport(kConfig.c_str(), kStatus.c_str(), sink, nullptr);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_FALSE(sink.events[0].warning);
    EXPECT_EQ(sink.events[0].text, "qelFileMon 已启动：规则列表 12 个，条目共 12 条。");
}

TEST_F(LoadAndReport, AStatusFileThatCannotBeWrittenIsReportedAndTheListsStillLoad)
{
    Save(kScanKeywords, "eval(");
    MakeFolders(kStatus);   // a folder where the file should go
    std::vector<ff::ListReport> reports = ff::LoadAndReport(kConfig.c_str(), kStatus.c_str(), sink, nullptr);
    // Only the keyword list was saved, so this also fixes its place, index 10, in the returned
    // reports.
    EXPECT_EQ(reports[10].entries.size(), 1u);
    // The failure to write comes first and the usual start report second.
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_TRUE(sink.events[0].warning);
    EXPECT_EQ(sink.events[0].text, "qelFileMon 无法写入状态文件“" + kStatus + "”。");
}

TEST_F(LoadAndReport, HeldFilesRefuseWritersUntilReleased)
{
    Save(kStrictAllowedTypes, "MDB");
    Save(kScanKeywords, "eval(");
    ff::HeldFiles held;
    ff::LoadRuleLists(kConfig.c_str(), &held);
    // Just the two files that exist are held; the ten missing ones add nothing.
    EXPECT_EQ(held.Count(), 2);
    const std::string path = PathOf(kScanKeywords);
    // Share mode 0 asks for sole use, so this open fails as long as the loader's handle is open.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Other readers are let in, as the editors' loads need.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    // Must be closed before the next attempt to write, since a reader still open would refuse the
    // writer even after Release.
    CloseHandle(reader);
    held.Release();
    writer = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
}

TEST_F(LoadAndReport, HoldSettingIsOffUnlessSetAndBounded)
{
    const char key[] = "Software\\OrviFileMonTests\\Parameters";
    // Removes a key left by an aborted run, so that the first check really meets a missing key.
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
    EXPECT_EQ(ff::ReadHoldSetting(HKEY_CURRENT_USER, key), 0u) << "no key";
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), ERROR_SUCCESS);
    // Covers a plain value, an explicit zero and one above the ceiling: 999999 is cut to 60000.
    for (auto [ms, expected] : {std::pair<DWORD, unsigned>{2000, 2000}, {0, 0}, {999999, 60000}}) {
        RegSetValueExA(opened, "TestHoldRuleFilesMs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof(ms));
        EXPECT_EQ(ff::ReadHoldSetting(HKEY_CURRENT_USER, key), expected) << ms;
    }
    // The size 5 includes the string's terminating null. The value reads as a number but has the
    // wrong registry type, so it counts as not set.
    RegSetValueExA(opened, "TestHoldRuleFilesMs", 0, REG_SZ, reinterpret_cast<const BYTE*>("2000"), 5);
    EXPECT_EQ(ff::ReadHoldSetting(HKEY_CURRENT_USER, key), 0u) << "not a number";
    RegCloseKey(opened);
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
    // RegDeleteKeyA refuses a key that still has subkeys, so the child goes first.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OrviFileMonTests");
}
