/*
 * Runs TreeScan over real files in a temporary folder and checks the hits and counters it reports.
 * The fixture makes a fresh folder for each test and deletes it afterwards. Rules are written
 * against Windows paths, so each scan pairs the real root with the rule path it stands for.
 */
#include "PosixFileSystem.h"
#include "TreeScan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace policy;

namespace {
// A scratch folder of real files, removed afterwards.
class TreeScanTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
        // literal.
        char pattern[] = "/tmp/policy-treescan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }

    void Write(const std::string& relative, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a scan starts. The parent folder must already exist.
        std::ofstream(m_root + "/" + relative, std::ios::binary) << content;
    }

    std::string m_root;
};
}

TEST_F(TreeScanTest, ReadsEveryFileOnceSkipsLinksAndCountsWhatCannotBeRead)
{
    ASSERT_EQ(mkdir((m_root + "/sub").c_str(), 0755), 0);
    Write("a.asp", "<% CreateObject(\"WScript.Shell\") %>");
    Write("clean.asp", "<% Response.Write(1) %>");
    Write("notes.txt", "wscript.shell in a text file is not read");
    // Pieces in several blocks of 8 bytes, far apart.
    Write("sub/b.php", "<?php\n" + std::string(3000, ' ') + "eval\n(\n  gzuncompress  (base64_decode('x')));");
    ASSERT_EQ(symlink("a.asp", (m_root + "/link.asp").c_str()), 0);
    ASSERT_EQ(symlink("sub", (m_root + "/linkdir").c_str()), 0);
    // Read permissions do not stop root, a pipe stops every reader.
    ASSERT_EQ(mkfifo((m_root + "/pipe.asp").c_str(), 0644), 0);

    RuleSet rules;
    rules[ListId::ScanMonitoredDirs] = {"d:\\web"};
    rules[ListId::ScanScriptTypes] = {"asp", "php"};
    rules[ListId::ScanKeywords] = {"wscript.shell", "*eval*(*gzuncompress*(*base64_decode*(*"};
    rules[ListId::StrictMonitoredDirs] = {"d:\\web\\sub"};
    const Engine engine(rules);
    PosixFileSystem files;
    ScanOptions options;
    // Smaller than either keyword, so no match fits in one block: "wscript.shell" alone is 13
    // bytes.
    options.blockSize = 8;
    TreeScan scan(engine, files, options);
    std::map<std::string, ScanHit> hits;
    // Keyed by the path below the root; the + 1 drops the slash.
    scan.onHit = [&](const ScanHit& hit) { hits[hit.path.substr(m_root.size() + 1)] = hit; };
    int progressCalls = 0;
    scan.onProgress = [&](const ScanCounters&, const std::string&) { ++progressCalls; };

    scan.Scan({m_root, "d:\\web\\"});

    ASSERT_EQ(hits.size(), 2u);
    const ScanHit& shell = hits.at("a.asp");
    EXPECT_EQ(shell.rulePath, "d:\\web\\a.asp");
    EXPECT_TRUE(shell.read.refused);
    EXPECT_EQ(shell.read.rule->index, 0);
    // "<% " is 3 bytes, "CreateObject" 12, then a bracket and a quote: 17.
    EXPECT_EQ(shell.read.keywordOffset, 17u);
    EXPECT_FALSE(shell.change.refused);

    const ScanHit& packed = hits.at("sub/b.php");
    EXPECT_EQ(packed.rulePath, "d:\\web\\sub\\b.php");
    EXPECT_EQ(packed.read.rule->index, 1);
    // Where "eval" starts: 6 bytes of "<?php\n" plus 3000 blanks.
    EXPECT_EQ(packed.read.keywordOffset, 3006u);
    EXPECT_TRUE(packed.change.refused);
    EXPECT_EQ(packed.change.mode, Mode::Strict);

    const ScanCounters& counts = scan.Counters();
    // The text file and the pipe count too; the two links do not.
    EXPECT_EQ(counts.files, 5u);
    EXPECT_EQ(counts.hits, 2u);
    EXPECT_EQ(counts.skippedLinks, 2u);
    EXPECT_EQ(counts.unreadableFiles, 1u);
    EXPECT_EQ(counts.unreadableDirectories, 0u);
    EXPECT_EQ(progressCalls, 5);
}

TEST_F(TreeScanTest, CountsARootThatCannotBeListed)
{
    const Engine engine{RuleSet()};
    PosixFileSystem files;
    TreeScan scan(engine, files);
    scan.Scan({m_root + "/missing", "d:\\missing"});
    EXPECT_EQ(scan.Counters().unreadableDirectories, 1u);
    EXPECT_EQ(scan.Counters().files, 0u);
}
