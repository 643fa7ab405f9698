/*
 * Hashes a list of real files with one thread and then with four, and compares each result with
 * the digest of the same bytes held in memory. Each file has its own length and fill, so a digest
 * stored at a wrong index cannot match by chance. One path in the list has no file behind it and
 * must give an empty result without shifting its neighbours.
 */
#include "HashAll.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

const std::string kFolder = "C:\\hashall_test";

void Write(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

} // namespace

// The files share one queue across threads: each answer must land on its own entry.
TEST(HashAll, EachAnswerBelongsToItsOwnFile)
{
    RemoveTree(kFolder);
    MakeFolders(kFolder);
    std::vector<std::string> paths, contents;
    for (int i = 0; i < 40; ++i) {
        // Sizes across the read buffer's edge, so that some threads read while others hash.
        contents.push_back(std::string(i % 3 == 0 ? (1 << 20) + i : 100 + i, static_cast<char>('a' + i % 26)));
        paths.push_back(kFolder + "\\f" + std::to_string(i) + ".txt");
        Write(paths.back(), contents.back());
    }
    // Both lists take the insertion at index 7, so path and content stay paired; f7.txt moves to
    // index 8.
    paths.insert(paths.begin() + 7, kFolder + "\\missing.txt");
    contents.insert(contents.begin() + 7, std::string());
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::vector<std::optional<guard::Digest>> hashes;
        guard::HashAll(paths, hashes, threads);
        ASSERT_EQ(hashes.size(), paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            if (i == 7)
                EXPECT_FALSE(hashes[i]) << "a file that cannot be read has no hash";
            else
                EXPECT_EQ(hashes[i], guard::Sha256Of(contents[i].data(), contents[i].size())) << paths[i];
        }
    }
    RemoveTree(kFolder);
}
