/*
 * Exercises reading, writing and replacing whole files on a real disk, including files that
 * another handle keeps busy. FileHolder creates the sharing conflicts, and its timed release lets
 * a test see an operation succeed after waiting. Elapsed time tells the two kinds of failure
 * apart: a busy file is retried for seconds, while a missing or read-only one must fail within a
 * second. Replacement tests also look for leftover temporary files.
 */
#include "WholeFile.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

namespace {
const std::string kFolder = "C:\\wholefile_test";
const std::string kFile = kFolder + "\\list.dat";

// Holds a file open from another thread, as the file filter would, until released.
class FileHolder {
public:
    FileHolder(const std::string& path, DWORD access, DWORD sharing)
        : m_handle(CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    // The thread uses this object and must have ended before the members go. Destroying a
    // std::thread that is still joinable would end the program.
    ~FileHolder() { Release(); if (m_releaser.joinable()) m_releaser.join(); }
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }
    // The handle is set to INVALID_HANDLE_VALUE after closing, so that a later call, such as the
    // one in the destructor, does not close it twice.
    void Release() { if (Held()) CloseHandle(m_handle); m_handle = INVALID_HANDLE_VALUE; }
    // Call this at most once per holder, because assigning to a std::thread that is still joinable
    // ends the program.
    void ReleaseAfter(DWORD ms) { m_releaser = std::thread([this, ms] { Sleep(ms); Release(); }); }

private:
    HANDLE m_handle;
    // Not joinable unless ReleaseAfter was called, which is why the destructor asks first.
    std::thread m_releaser;
};

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveTree(kFolder); MakeFolders(kFolder); }
    void TearDown() override { RemoveTree(kFolder); }
};
}

TEST_F(WholeFileTest, ReadsFilesOfOneByteUpToJustUnderOneMebibyte)
{
    struct Case { size_t size; int result; };
    // An empty file counts as a failure, and 1,048,576 bytes is the first size that is too large.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1048575, 1}, Case{1048576, 0}, Case{1048577, 0}}) {
        std::string bytes(c.size, '\0');
        // A letter at every seventh byte leaves zero bytes between, so content cut at the first
        // zero would not compare equal.
        for (size_t i = 0; i < c.size; i += 7)
            bytes[i] = static_cast<char>('a' + i % 26);
        WriteBytes(kFile, bytes);
        // A failed read must empty the text and not leave the previous content in it.
        CString text("previous");
        EXPECT_EQ(ReadWholeFile(kFile.c_str(), text), c.result) << c.size;
        EXPECT_EQ(text.Bytes(), c.result ? bytes : std::string()) << c.size;
    }
}

TEST_F(WholeFileTest, MissingFileOrNullPathFailsAtOnce)
{
    CString text;
    DWORD start = GetTickCount();
    EXPECT_EQ(ReadWholeFile((kFolder + "\\missing.dat").c_str(), text), 0);
    EXPECT_EQ(ReadWholeFile(nullptr, text), 0);
    EXPECT_EQ(WriteWholeFile((kFolder + "\\no\\such\\folder.dat").c_str(), "x", 1), 0);
    // A full round of retries takes about 3,100 ms, so staying under a second shows that there was
    // none. The unsigned subtraction stays right when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 1000u) << "only a busy file is waited for";
}

TEST_F(WholeFileTest, ReadWaitsOutAWriterAndGivesUpAfterThirtyOneAttempts)
{
    WriteBytes(kFile, "rules");
    CString text;
    {
        // This holder lets others read and write, so the conflict comes from the reading side,
        // which does not put up with an open writer.
        FileHolder writer(kFile, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(writer.Held());
        DWORD start = GetTickCount();
        EXPECT_EQ(ReadWholeFile(kFile.c_str(), text), 0);
        DWORD elapsed = GetTickCount() - start;
        // 31 waits of 100 ms make 3,100; the bound is 10 ms lower because GetTickCount advances in
        // coarse steps.
        EXPECT_GE(elapsed, 3090u) << "31 attempts, 100 ms after each";
        EXPECT_LT(elapsed, 4500u);
    }
    {
        FileHolder writer(kFile, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        // The file becomes free after 400 ms, well inside the 3.1 seconds of retries.
        writer.ReleaseAfter(400);
        EXPECT_EQ(ReadWholeFile(kFile.c_str(), text), 1);
        EXPECT_EQ(text, "rules");
    }
}

TEST_F(WholeFileTest, WriteRefusesNothingToWriteAndLeavesTheFile)
{
    WriteBytes(kFile, "old");
    EXPECT_EQ(WriteWholeFile(nullptr, "x", 1), 0);
    EXPECT_EQ(WriteWholeFile(kFile.c_str(), nullptr, 1), 0);
    EXPECT_EQ(WriteWholeFile(kFile.c_str(), "x", 0), 0);
    // The refusal of empty content holds for replacing as well, so a list cannot be emptied by
    // passing no bytes.
    EXPECT_EQ(ReplaceWholeFile(kFile.c_str(), "x", 0), 0);
    EXPECT_EQ(ReadBytes(kFile), "old");
    EXPECT_EQ(WriteWholeFile(kFile.c_str(), "new", 3), 1);
    EXPECT_EQ(ReadBytes(kFile), "new");
}

TEST_F(WholeFileTest, ReplaceSwapsInTheWholeNewContent)
{
    // The old content is much longer than the new, so an overwrite that left the old tail would
    // show.
    WriteBytes(kFile, std::string(5000, 'o'));
    EXPECT_EQ(ReplaceWholeFile(kFile.c_str(), "new", 3), 1);
    EXPECT_EQ(ReadBytes(kFile), "new");
    // The target need not exist beforehand.
    EXPECT_EQ(ReplaceWholeFile((kFolder + "\\fresh.dat").c_str(), "n", 1), 1);
    EXPECT_EQ(ReadBytes(kFolder + "\\fresh.dat"), "n");
    EXPECT_EQ(CountFiles(kFolder, "*.tmp"), 0);
}

TEST_F(WholeFileTest, ReplaceWaitsForAReaderAndNeverLeavesAHalfFile)
{
    WriteBytes(kFile, "old rules");
    {
        // Without FILE_SHARE_DELETE the file cannot be replaced while this handle is open.
        FileHolder reader(kFile, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.Held());
        EXPECT_EQ(ReplaceWholeFile(kFile.c_str(), "new rules", 9), 0);
    }
    // Checked after the block has closed the reader: the old content is whole and the temporary
    // file is gone.
    EXPECT_EQ(ReadBytes(kFile), "old rules");
    EXPECT_EQ(CountFiles(kFolder, "*.tmp"), 0);

    {
        FileHolder reader(kFile, GENERIC_READ, FILE_SHARE_READ);
        // Released after half a second, so the replacement must succeed on a later attempt.
        reader.ReleaseAfter(500);
        EXPECT_EQ(ReplaceWholeFile(kFile.c_str(), "new rules", 9), 1);
    }
    EXPECT_EQ(ReadBytes(kFile), "new rules");
    EXPECT_EQ(CountFiles(kFolder, "*.tmp"), 0);
}

TEST_F(WholeFileTest, ReplaceIntoAMissingFolderFailsAtOnce)
{
    DWORD start = GetTickCount();
    // A missing folder does not appear by waiting, so no retries are made.
    EXPECT_EQ(ReplaceWholeFile((kFolder + "\\gone\\list.dat").c_str(), "x", 1), 0);
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST_F(WholeFileTest, ReadOnlyFileIsReportedAtOnceAndKept)
{
    WriteBytes(kFile, "old rules");
    ASSERT_TRUE(SetFileAttributesA(kFile.c_str(), FILE_ATTRIBUTE_READONLY));
    DWORD start = GetTickCount();
    EXPECT_EQ(ReplaceWholeFile(kFile.c_str(), "new rules", 9), 0);
    EXPECT_LT(GetTickCount() - start, 1000u) << "a read-only file never clears";
    // The attribute must be cleared before TearDown, as Windows refuses to delete a read-only
    // file.
    SetFileAttributesA(kFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(kFile), "old rules");
    EXPECT_EQ(CountFiles(kFolder, "*.tmp"), 0);
}

// Wine lets root replace read-only and access-protected files, so the rule is checked on its inputs.
TEST(ReplaceRetryRule, WaitsOnlyForWhatCanClear)
{
    const DWORD normal = FILE_ATTRIBUTE_NORMAL, readOnly = FILE_ATTRIBUTE_READONLY, missing = INVALID_FILE_ATTRIBUTES;
    // deleteAccess is the error met when asking for delete access to the target, with 0 meaning
    // that it was granted.
    struct Case { DWORD error, attributes, deleteAccess; bool retry; const char* why; };
    // Access denied alone is ambiguous, since it can mean an open handle, a read-only file or
    // missing rights. The attributes and the delete access settle which: the same error is retried
    // for a normal file with 0 and given up for a read-only one.
    const Case cases[] = {
        {ERROR_SHARING_VIOLATION, normal, ERROR_SHARING_VIOLATION, true, "a reader holds it without sharing"},
        {ERROR_ACCESS_DENIED, normal, ERROR_SHARING_VIOLATION, true, "held open: replace denied, delete busy"},
        {ERROR_ACCESS_DENIED, normal, 0, true, "held open with delete sharing"},
        {ERROR_ACCESS_DENIED, readOnly, 0, false, "read-only"},
        {ERROR_ACCESS_DENIED, readOnly | FILE_ATTRIBUTE_ARCHIVE, 0, false, "read-only among others"},
        {ERROR_ACCESS_DENIED, normal, ERROR_ACCESS_DENIED, false, "its rights keep us out"},
        {ERROR_ACCESS_DENIED, missing, ERROR_FILE_NOT_FOUND, true, "gone meanwhile: try again"},
        {ERROR_PATH_NOT_FOUND, missing, ERROR_PATH_NOT_FOUND, false, "no folder"},
        {ERROR_DISK_FULL, normal, 0, false, "disk full"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceFailureMayClear(c.error, c.attributes, c.deleteAccess), c.retry) << c.why;
}

TEST_F(WholeFileTest, StaleTemporariesOfKilledSavesAreRemovedUnlessHeld)
{
    // Creates a file and moves its last write time back by the given minutes.
    auto makeAged = [](const std::string& path, int minutesOld) {
        WriteBytes(path, "partial");
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        // FILETIME counts units of 100 ns, 10,000,000 to the second, so 6 minutes are
        // 3,600,000,000 units.
        t.QuadPart -= static_cast<ULONGLONG>(minutesOld) * 60 * 10000000;
        FILETIME then{t.LowPart, t.HighPart};
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        // The creation and access times are passed as null and stay as they are, so the age has to
        // be judged by the last write.
        SetFileTime(h, nullptr, nullptr, &then);
        CloseHandle(h);
    };
    makeAged(kFolder + "\\rulA1.tmp", 60);     // killed an hour ago
    makeAged(kFolder + "\\rulB2.tmp", 6);      // just past the age
    makeAged(kFolder + "\\rulC3.tmp", 1);      // a save may still be writing it
    makeAged(kFolder + "\\rulD4.tmp", 60);     // old, but some process has it open
    makeAged(kFolder + "\\other.tmp", 60);     // not ours
    // Held without delete sharing, so the clean-up cannot remove this file despite its age.
    FileHolder holder(kFolder + "\\rulD4.tmp", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(holder.Held());

    // The clean-up is part of an ordinary replacement, which must succeed even though one old file
    // cannot be removed.
    EXPECT_EQ(ReplaceWholeFile(kFile.c_str(), "new", 3), 1);
    EXPECT_FALSE(FileExists(kFolder + "\\rulA1.tmp"));
    EXPECT_FALSE(FileExists(kFolder + "\\rulB2.tmp"));
    EXPECT_TRUE(FileExists(kFolder + "\\rulC3.tmp"));
    EXPECT_TRUE(FileExists(kFolder + "\\rulD4.tmp"));
    EXPECT_TRUE(FileExists(kFolder + "\\other.tmp"));
}
