/*
 * Tests the keyword list in policy/keywords/recommended.txt, first line by line and then as a
 * working set. KeywordLines() keeps each line's number and whether a comment precedes it, for the
 * checks on form; Keywords() reduces that to the text from which a KeywordSet is built. The set is
 * then run over the fixture files, where it must hit each web shell and no clean file.
 */
#include "KeywordStream.h"
#include "ListEdits.h"
#include "RuleFiles.h"
#include "RuleRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace policy;
namespace fs = std::filesystem;

namespace {
const fs::path kRoot = SOURCE_ROOT;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Line {
    int number;
    std::string text;
    bool commented;   // the line above is a comment
};

// Keyword lines of the set: every line that is neither blank nor a comment, untrimmed.
std::vector<Line> KeywordLines()
{
    std::vector<Line> lines;
    std::ifstream in(kRoot / "policy/keywords/recommended.txt", std::ios::binary);
    std::string text, previous;
    // The step copies text to previous even after a continue, so previous is the line directly
    // above. A blank line or another keyword between a comment and a keyword therefore leaves
    // commented false.
    for (int number = 1; std::getline(in, text); ++number, previous = text) {
        // A "#" opens a comment only in the first column; after a space it belongs to a keyword.
        if (text.find_first_not_of(" \t\r") == std::string::npos || text[0] == '#')
            continue;
        lines.push_back({number, text, !previous.empty() && previous[0] == '#'});
    }
    return lines;
}

std::vector<std::string> Keywords()
{
    std::vector<std::string> keywords;
    for (const Line& line : KeywordLines())
        keywords.push_back(line.text);
    return keywords;
}

std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes failures come out in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    return text;
}
}

TEST(RecommendedKeywords, EveryKeywordIsSavedAsTheEditorWouldSaveItAndFitsItsRecord)
{
    const std::vector<Line> lines = KeywordLines();
    // An unopened file yields no lines, and the loop below would then pass without checking
    // anything.
    ASSERT_GE(lines.size(), 100u);
    std::set<std::string> seen;
    for (const Line& line : lines) {
        const std::string& keyword = line.text;
        SCOPED_TRACE("line " + std::to_string(line.number) + ": " + keyword);
        const bool wildcard = keyword.find('*') != std::string::npos;
        // A keyword with a "*" is expected back with a line end added, one without exactly as it
        // went in.
        EXPECT_EQ(NormaliseKeywords(CString(keyword)).Bytes(), wildcard ? keyword + "\r\n" : keyword);
        EXPECT_EQ(CString(keyword).Trim().Bytes(), keyword);   // the editor trims even when nothing has a "*"
        EXPECT_GE(keyword.size(), 4u);
        EXPECT_LE(static_cast<int>(keyword.size()), MaxEntryLength(kScanKeywords.recordWidth));
        EXPECT_FALSE(KeywordPieces(keyword).empty());
        EXPECT_TRUE(line.commented) << "no comment above the keyword";
        EXPECT_TRUE(seen.insert(Lowered(keyword)).second) << "listed twice";
    }
}

TEST(RecommendedKeywords, CatchEveryShellFixtureAndLeaveEveryCleanOneAlone)
{
    const KeywordSet set(Keywords());
    const fs::path fixtures = kRoot / "tests/fixtures";
    const std::vector<fs::path> shells = FilesUnder(fixtures / "webshells");
    const std::vector<fs::path> clean = FilesUnder(fixtures / "clean");
    // Empty folders would let both loops pass with nothing tested.
    ASSERT_FALSE(shells.empty());
    ASSERT_FALSE(clean.empty());

    for (const fs::path& file : shells) {
        const std::string content = ReadFile(file);
        EXPECT_TRUE(FindKeyword(set, content.data(), content.size())) << "missed " << file.string();
    }
    for (const fs::path& file : clean) {
        const std::string content = ReadFile(file);
        const auto match = FindKeyword(set, content.data(), content.size());
        // The message is built only when the expectation fails, so match is dereferenced only when
        // it holds a value.
        EXPECT_FALSE(match) << file.string() << " raised " << set.Keyword(match->keyword);
    }
}
