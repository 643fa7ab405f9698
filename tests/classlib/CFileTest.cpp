/*
 * Exercises CFile, CFileFind and the sharing retries against real Windows files and the real
 * clock. The fixture tests share one fixed folder, which is removed before and after each of them,
 * so two runs at the same time would delete each other's files. The last test needs no file: it
 * feeds RetryWhileBusy made-up errors and counts the attempts.
 */
#include "CFile.h"
#include "CFileFind.h"
#include "SharingRetry.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {
const std::string kFolder = "C:\\classlib_test";

class CFileTest : public ::testing::Test {
protected:
    // Removing the folder first clears what an aborted run left behind, since TearDown did not run
    // then.
    void SetUp() override { RemoveTree(kFolder); MakeFolders(kFolder); }
    void TearDown() override { RemoveTree(kFolder); }
};
}

TEST_F(CFileTest, WritesReadsSeeksAndSetsLength)
{
    std::string path = kFolder + "\\a.bin";
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.SeekToEnd(), 11u);
    file.SeekToBegin();
    // The zeroed buffer is longer than the 11 bytes read, which gives the string comparison its
    // closing zero.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 11u);
    EXPECT_STREQ(buffer, "hello world");
    file.SetLength(5);
    // The file was opened with shareExclusive, so it must be closed before ReadBytes can open it.
    file.Close();
    EXPECT_EQ(ReadBytes(path), "hello");
}

TEST_F(CFileTest, OpenReportsTheCauseFromTheWindowsError)
{
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open((kFolder + "\\missing.bin").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // Here the folder is missing as well, which Windows reports differently from a missing file in
    // an existing folder.
    EXPECT_FALSE(file.Open((kFolder + "\\no\\such.bin").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    std::string path = kFolder + "\\held.bin";
    WriteBytes(path, "x");
    CFile holder;
    ASSERT_TRUE(holder.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    // The holder shares reading only, so a request to write collides with it. Windows error 32 is
    // the sharing violation.
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeWrite | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(error.m_lOsError, 32u);
    // Readers share with a reader that denies writing.
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
}

TEST_F(CFileTest, ModeNoTruncateKeepsTheContent)
{
    std::string path = kFolder + "\\keep.bin";
    WriteBytes(path, "kept");
    {
        // The block ends the CFile's life, and with it the open handle, before the content is read
        // back.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    }
    EXPECT_EQ(ReadBytes(path), "kept");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    }
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(CFileTest, SharingRetryGivesUpAtOnceOnOtherErrors)
{
    CFile file;
    CFileException error;
    DWORD start = GetTickCount();
    EXPECT_FALSE(OpenWithSharingRetry(file, (kFolder + "\\missing.bin").c_str(), CFile::modeRead, &error));
    // A full round of retries takes over three seconds, so staying below one second shows that no
    // such wait took place. The unsigned subtraction holds even if the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST_F(CFileTest, FileFindListsFilesAndFolders)
{
    WriteBytes(kFolder + "\\one.txt", "1");
    MakeFolders(kFolder + "\\sub");
    CFileFind find;
    ASSERT_TRUE(find.FindFile((kFolder + "\\*").c_str()));
    int files = 0, folders = 0, dots = 0;
    bool more = true;
    while (more) {
        // The result tells whether another entry follows, so the entry just fetched must be
        // handled even when it is false.
        more = find.FindNextFile();
        // The dot entries are directories too and have to be sorted out before IsDirectory is
        // asked.
        if (find.IsDots()) ++dots;
        else if (find.IsDirectory()) ++folders;
        else {
            ++files;
            EXPECT_EQ(find.GetFileName(), "one.txt");
            EXPECT_EQ(find.GetFilePath(), CString((kFolder + "\\one.txt").c_str()));
        }
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(dots, 2);
    EXPECT_FALSE(find.FindFile((kFolder + "\\nothing*").c_str()));
}

TEST(SharingRetry, ABusyFileIsTriedThirtyOneTimesWithAPauseAfterEach)
{
    int attempts = 0;
    DWORD start = GetTickCount();
    EXPECT_FALSE(RetryWhileBusy(
        [&](unsigned long& error) { ++attempts; error = ERROR_SHARING_VIOLATION; return false; },
        [](unsigned long error) { return error == ERROR_SHARING_VIOLATION; }));
    DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(attempts, 31);
    // With pauses of 100 ms, 30 would take 3,000 ms and 31 take 3,100, so this floor requires the
    // last pause while allowing for a coarse clock.
    EXPECT_GE(elapsed, 3090u) << "a pause follows the last attempt too";
    EXPECT_LT(elapsed, 4500u);

    attempts = 0;
    // The second callback would allow retries forever, so only the success of the third attempt
    // ends the loop, even though that attempt sets an error as well.
    EXPECT_TRUE(RetryWhileBusy([&](unsigned long& error) { error = ERROR_SHARING_VIOLATION; return ++attempts == 3; },
                               [](unsigned long) { return true; }));
    EXPECT_EQ(attempts, 3);
}
