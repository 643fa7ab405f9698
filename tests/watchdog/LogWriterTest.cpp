/*
 * Tests the log writer from its parts up to whole files. The pure steps come first: finding the
 * program's folder, joining the path, formatting the time and limiting the size. The WriteLog
 * tests then create real files beside this test program and check the result, the bytes written
 * and what is left of the old content. They use fixed file names and delete them, so two copies of
 * the program must not run in the same folder.
 */
#include "LogWriter.h"
#include "GbkText.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <thread>

namespace {

constexpr uint64_t kMiB = 1048576;

// ok is the expected result, and folder the expected content of the output string afterwards, also
// when the path is refused.
struct FolderCase {
    const char* programPath;
    bool ok;
    const char* folder;
};

class ProgramFolder : public ::testing::TestWithParam<FolderCase> {};

struct LimitCase {
    uint64_t limit;
    uint64_t existingBytes;
    bool emptied;
};

class LogLimit : public ::testing::TestWithParam<LimitCase> {};

// Log files beside this test program, where WriteLog puts them.
class LogFile : public ::testing::Test {
protected:
    // Must stay above path, whose initializer uses it: members are initialized in the order of
    // declaration.
    const std::string kName = "__watchdog_test.log";
    std::string path = OwnFolder() + kName;
    void SetUp() override { DeleteFileA(path.c_str()); }
    void TearDown() override { DeleteFileA(path.c_str()); }
};

bool LooksLikeTimePrefix(const std::string& line)
{
    // YYYY-MM-DD hh:mm:ss -
    if (line.size() < 22)
        return false;
    // A 'd' stands for any digit and other characters must match exactly. Date 10, space 1, time 8
    // and " - " 3 make the 22.
    const char* shape = "dddd-dd-dd dd:dd:dd - ";
    for (int i = 0; i < 22; ++i) {
        // The cast is needed because isdigit is undefined for negative values, which GBK bytes
        // become where char is signed.
        if (shape[i] == 'd' ? !isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
            return false;
    }
    return true;
}

} // namespace

TEST_P(ProgramFolder, FromTheProgramPath)
{
    const FolderCase& c = GetParam();
    // A known start value shows that a refused path leaves the caller's string alone.
    CString folder = "unchanged";
    EXPECT_EQ(wd::ProgramFolderFromPath(c.programPath, folder), c.ok);
    EXPECT_EQ(std::string(folder.GetString()), std::string(c.folder));
}

// The long-path prefix is dropped from the result. Network paths, with or without that prefix, and
// a name without a drive are refused.
INSTANTIATE_TEST_SUITE_P(Table, ProgramFolder, ::testing::Values(
    FolderCase{"C:\\OrviFileMon\\qelFileMonSvc.exe", true, "C:\\OrviFileMon\\"},
    FolderCase{"C:\\qelFileMonSvc.exe", true, "C:\\"},
    FolderCase{"\\\\?\\C:\\OrviFileMon\\qelFileMonSvc.exe", true, "C:\\OrviFileMon\\"},
    FolderCase{"\\\\?\\D:\\qelFileMonSvc.exe", true, "D:\\"},
    FolderCase{"\\\\server\\share\\qelFileMonSvc.exe", false, "unchanged"},
    FolderCase{"\\\\?\\UNC\\server\\share\\qelFileMonSvc.exe", false, "unchanged"},
    FolderCase{"qelFileMonSvc.exe", false, "unchanged"},
    // 玕 ends in byte 0x5C: neither its trail byte nor the backslash after it may be taken apart.
    FolderCase{"C:\\玕\\qelFileMonSvc.exe", true, "C:\\玕\\"},
    FolderCase{"C:\\玕\\玕.exe", true, "C:\\玕\\"}));

TEST(LogPath, JoinsFolderSubFolderAndNameWithSingleBackslashes)
{
    struct {
        const char* folder;
        const char* sub;
        const char* file;
        const char* path;
    } cases[] = {
        {"C:\\", "", "a.log", "C:\\a.log"},
        {"C:\\OrviFileMon\\", "", "__qelFileMonSvc.log", "C:\\OrviFileMon\\__qelFileMonSvc.log"},
        {"C:\\OrviFileMon\\", "Log", "a.log", "C:\\OrviFileMon\\Log\\a.log"},
        {"C:\\玕\\", "", "a.log", "C:\\玕\\a.log"},
    };
    for (const auto& c : cases) {
        CString path;
        ASSERT_TRUE(wd::BuildLogPath(c.folder, c.sub, c.file, path)) << c.path;
        EXPECT_EQ(std::string(path.GetString()), c.path);
    }
    // A name that would not fit a Windows path is refused, not cut.
    CString path = "unchanged";
    // 260 characters of name alone already exceed MAX_PATH, which counts the terminating null too.
    EXPECT_FALSE(wd::BuildLogPath("C:\\OrviFileMon\\", "", std::string(260, 'a').c_str(), path));
    EXPECT_EQ(path, "unchanged");
}

TEST(LogTime, FormatsTheLocalTimeOrNothing)
{
    // An independent conversion of the same instant through the Windows API.
    int64_t when = 1318077380; // 2011-10-08 12:36:20 UTC
    ULARGE_INTEGER ticks;
    // FILETIME counts units of 100 ns from 1601, so the 11644473600 seconds between 1601 and 1970
    // are added before scaling by ten million.
    ticks.QuadPart = (static_cast<uint64_t>(when) + 11644473600ull) * 10000000ull;
    FILETIME utc = {ticks.LowPart, ticks.HighPart}, local;
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    char expected[64];
    snprintf(expected, sizeof(expected), "%04d-%02d-%02d %02d:%02d:%02d - ", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    EXPECT_EQ(std::string(FormatLogTime(when).GetString()), expected);

    // More than a day before 1970, so it stays before 1970 in whatever time zone the test runs.
    // Times that cannot be converted give an empty string.
    EXPECT_EQ(FormatLogTime(-100000), "");
    EXPECT_EQ(FormatLogTime(INT64_MAX), "");
}

TEST(LogLimitRange, OutOfRangeLimitsActAsOneMiB)
{
    EXPECT_EQ(wd::ClampLogLimit(0), kMiB);
    EXPECT_EQ(wd::ClampLogLimit(kMiB - 1), kMiB);
    EXPECT_EQ(wd::ClampLogLimit(kMiB), kMiB);
    EXPECT_EQ(wd::ClampLogLimit(10 * kMiB), 10 * kMiB);
    EXPECT_EQ(wd::ClampLogLimit(50 * kMiB), 50 * kMiB);
    // A limit that is too large falls back to 1 MiB, not to the nearest allowed value of 50 MiB.
    EXPECT_EQ(wd::ClampLogLimit(50 * kMiB + 1), kMiB);
    EXPECT_EQ(wd::ClampLogLimit(100 * kMiB), kMiB);
}

TEST_F(LogFile, TenBytesAreWrittenNineAreNot)
{
    // Texts under 10 bytes are refused with 0, and the file is not even created.
    EXPECT_EQ(WriteLog("123456789", "", kName.c_str(), kMiB), 0);
    EXPECT_FALSE(FileExists(path));

    // The clock may move to the next second during the call, so the prefix may match the time
    // before or after it.
    int64_t before = _time64(nullptr);
    EXPECT_EQ(WriteLog("1234567890", "", kName.c_str(), kMiB), 1);
    int64_t after = _time64(nullptr);
    std::string content = ReadBytes(path);
    ASSERT_TRUE(LooksLikeTimePrefix(content)) << content;
    EXPECT_EQ(content.substr(22), "1234567890\r\n");
    std::string prefix = content.substr(0, 22);
    EXPECT_TRUE(prefix == FormatLogTime(before).GetString() || prefix == FormatLogTime(after).GetString());

    EXPECT_EQ(WriteLog("服务“qelFileMon”未启动，尝试启动……", "", kName.c_str(), kMiB), 1);
    content = ReadBytes(path);
    // Skips the first line and its line break. Finding a second line there shows that WriteLog
    // appends.
    size_t second = content.find("\r\n") + 2;
    ASSERT_TRUE(LooksLikeTimePrefix(content.substr(second)));
    EXPECT_EQ(FromGbk(content.substr(second + 22)), L"服务“qelFileMon”未启动，尝试启动……\r\n");
}

TEST_F(LogFile, NothingIsWrittenWithoutANameOrIntoAMissingSubFolder)
{
    EXPECT_EQ(WriteLog("a line of text", "", "", kMiB), 0);
    // The missing folder is not created for the caller; the write just fails.
    EXPECT_EQ(WriteLog("a line of text", "no_such_folder", kName.c_str(), kMiB), 0);
    EXPECT_FALSE(FileExists(OwnFolder() + "no_such_folder"));
    EXPECT_EQ(WriteLog("a line of text", "", std::string(300, 'n').c_str(), kMiB), 0);
}

TEST_F(LogFile, AFileHeldOpenIsWaitedForThenGivenUp)
{
    WriteBytes(path, "old\r\n");
    // A share mode of 0 makes every other attempt to open the file fail until this handle is
    // closed.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // 31 pauses of 100 ms come to 3100 ms. The check asks for only 3000, which leaves room for the
    // coarse steps of the tick count.
    DWORD start = GetTickCount();
    EXPECT_EQ(WriteLog("lost line of text", "", kName.c_str(), kMiB), 0);
    // 31 attempts with a 100 ms pause after each.
    EXPECT_GE(GetTickCount() - start, 3000u);
    CloseHandle(held);
    // The line is given up, not kept for later, and the old content stays as it was.
    EXPECT_EQ(ReadBytes(path), "old\r\n");

    held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        // 700 ms is well within the 3.1 s of retries, so a later attempt finds the file free.
        Sleep(700);
        CloseHandle(held);
    });
    EXPECT_EQ(WriteLog("late line of text", "", kName.c_str(), kMiB), 1);
    release.join();
    std::string content = ReadBytes(path);
    EXPECT_EQ(content.substr(0, 5), "old\r\n");
    // Skips the 5 bytes of "old\r\n" and the 22 of the time prefix.
    EXPECT_EQ(content.substr(5 + 22), "late line of text\r\n");
}

TEST_P(LogLimit, EmptiesOnlyAFileLongerThanTheLimit)
{
    const LimitCase& c = GetParam();
    std::string path = OwnFolder() + "__watchdog_limit.log";
    WriteBytes(path, std::string(c.existingBytes, 'x'));
    EXPECT_EQ(WriteLog("limit test line", "", "__watchdog_limit.log", c.limit), 1);
    std::string content = ReadBytes(path);
    DeleteFileA(path.c_str());
    // An emptied file holds just the new line; otherwise all the old bytes stay in front of it.
    size_t kept = c.emptied ? 0 : c.existingBytes;
    // 22 bytes of time prefix, then 15 of text and 2 of line break make 17.
    ASSERT_EQ(content.size(), kept + 22 + 17);
    EXPECT_EQ(content.substr(kept + 22), "limit test line\r\n");
}

// The size is compared before writing and must be above the limit. A file of exactly 1 MiB is
// therefore kept and grows to 1 MiB + 39 bytes. Limits of 0 and 100 MiB both act as 1 MiB.
INSTANTIATE_TEST_SUITE_P(Table, LogLimit, ::testing::Values(
    LimitCase{kMiB, kMiB, false},
    LimitCase{kMiB, kMiB + 1, true},
    LimitCase{0, kMiB, false},
    LimitCase{0, kMiB + 1, true},
    LimitCase{100 * kMiB, kMiB + 1, true},
    LimitCase{10 * kMiB, kMiB + 1, false},
    LimitCase{10 * kMiB, 10 * kMiB + 1, true}));
