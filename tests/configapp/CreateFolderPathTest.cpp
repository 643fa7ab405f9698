/*
 * Runs CreateFolderPath against real folders under one root on drive C: and checks both its result
 * and what is then on disk. The fixture removes that root before and after each of its tests, so
 * they share a path but no state. The security tests build a descriptor from SDDL text and compare
 * its DACL with the locked-folder summary, once directly and once as FolderRecorder saw it when
 * each folder was created.
 */
#include "CreateFolderPath.h"
#include "FolderRecorder.h"
#include "DaclSummary.h"
#include "FolderSecurity.h"
#include "ProductFacts.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {
const std::string kRoot = "C:\\folder_path_test";

class CreateFolderPathTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveTree(kRoot); }
    void TearDown() override { RemoveTree(kRoot); }
};
}

TEST_F(CreateFolderPathTest, CreatesEveryMissingFolderFromTheDriveDown)
{
    EXPECT_TRUE(CreateFolderPath((kRoot + "\\a\\b\\c").c_str()));
    EXPECT_TRUE(IsFolder(kRoot + "\\a\\b\\c"));
    // Existing folders are passed over.
    EXPECT_TRUE(CreateFolderPath((kRoot + "\\a\\d").c_str()));
    EXPECT_TRUE(IsFolder(kRoot + "\\a\\d"));
    EXPECT_TRUE(CreateFolderPath((kRoot + "\\a").c_str()));
}

TEST_F(CreateFolderPathTest, RunsOfBackslashesCountAsOne)
{
    EXPECT_TRUE(CreateFolderPath("C:\\\\folder_path_test\\\\\\x\\y\\"));
    EXPECT_TRUE(IsFolder(kRoot + "\\x\\y"));
}

TEST_F(CreateFolderPathTest, RefusesPathsThatAreNotFullDrivePaths)
{
    // MAX_PATH is 260 with the terminating null included, so this path is too long even before its
    // null is counted.
    const std::string longPath = "C:\\" + std::string(258, 'a');   // 261 characters
    const char* refused[] = {nullptr, "", "C:", "C:\\", "C:\\\\\\", "C:folder", "\\\\server\\share\\x",
                             "folder\\x", longPath.c_str()};
    for (const char* path : refused)
        EXPECT_FALSE(CreateFolderPath(path)) << (path ? path : "(null)");
}

TEST_F(CreateFolderPathTest, AFileInTheWayMakesItFail)
{
    MakeFolders(kRoot);
    WriteBytes(kRoot + "\\file", "x");
    EXPECT_FALSE(CreateFolderPath((kRoot + "\\file\\sub").c_str()));
    // An existing file as the last component counts as present.
    EXPECT_TRUE(CreateFolderPath((kRoot + "\\file").c_str()));
}

TEST_F(CreateFolderPathTest, ASecondByteLikeABackslashDoesNotSplitAFolderName)
{
    // The second byte of 玕 in code page 936 is 0x5C, the backslash.
    const std::string name = "玕目录";
    // Stops the test when the literal was not compiled in code page 936: the name would then hold
    // no backslash byte and the checks below would prove nothing.
    ASSERT_EQ(name[1], '\\');
    EXPECT_TRUE(CreateFolderPath((kRoot + "\\" + name + "\\sub").c_str()));
    EXPECT_TRUE(IsFolder(kRoot + "\\" + name + "\\sub"));
}

TEST(ProductFolderSecurity, LocksTheTreeToAdministratorsAndSystem)
{
    SecurityFromSddl security(product::kFolderSddl);
    ASSERT_TRUE(security.IsValid());
    EXPECT_EQ(DaclSummary(security.Descriptor()), kLockedFolderDacl);
    EXPECT_FALSE(security.Attributes()->bInheritHandle);

    EXPECT_FALSE(SecurityFromSddl("D:P(A;;nonsense)").IsValid());
    EXPECT_EQ(SecurityFromSddl("D:P(A;;nonsense)").Attributes(), nullptr);
}

TEST_F(CreateFolderPathTest, EveryFolderItMakesGetsTheGivenSecurity)
{
    SecurityFromSddl security(product::kFolderSddl);
    MakeFolders(kRoot);
    // Put in place only after the root exists, so of the root, a and b it records just the last
    // two.
    FolderRecorder recorder;
    EXPECT_TRUE(CreateFolderPath((kRoot + "\\a\\b").c_str(), security.Attributes()));
    ASSERT_EQ(recorder.Made().size(), 2u) << "the existing root is left as it is";
    for (const MadeFolder& folder : recorder.Made())
        EXPECT_EQ(folder.dacl, kLockedFolderDacl) << folder.path;
    EXPECT_TRUE(IsFolder(kRoot + "\\a\\b"));
}
