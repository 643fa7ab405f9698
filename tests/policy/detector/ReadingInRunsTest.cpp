// What the detector takes in runs rather than byte by byte: the name lists looked up by hash, and the
// PHP lexer's runs of markup, blanks, names, strings and comments, which must keep lines and offsets.
#include "NameLists.h"
#include "ShellDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace policy;
using policy::detector::analysis::NameSet;

namespace {

TEST(NameSet, FindsEveryNameEvenWhereTheirHashesMeet) {
    // Same length, first, middle and last byte: one hash, so one probe chain.
    const NameSet names{"aXbXc", "aYbYc", "aZbZc", "exec", "system", "x"};
    for (const char* n : {"aXbXc", "aYbYc", "aZbZc", "exec", "system", "x"})
        EXPECT_TRUE(names.Has(n)) << n;
    for (const char* n : {"aWbWc", "aXbXd", "exe", "execs", "EXEC", "", "y"})
        EXPECT_FALSE(names.Has(n)) << n;
    // A set of many names, more than its first table holds.
    const NameSet many{"n00", "n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n09", "n10", "n11",
                       "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19", "n20", "n21", "n22", "n23"};
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::string("n") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
        EXPECT_TRUE(many.Has(n)) << n;
    }
    EXPECT_FALSE(many.Has("n24"));
}

std::optional<DetectorFinding> JudgeInBlocks(const std::string& page, size_t block) {
    ShellDetector detector;
    detector.Reset(ScriptLanguage::Php);
    for (size_t at = 0; at < page.size(); at += block)
        detector.Feed(page.data() + at, std::min(block, page.size() - at));
    return detector.Finish();
}

TEST(ShellDetector, LinesAndOffsetsKeptThroughRuns) {
    // Markup, blanks, a block comment, a line comment, strings over several lines and long names
    // before the sink: each is read as a run, and the lines and the offset must still be right.
    const std::string page = "<html>\n<body>\n<?php\n\n   \t\n/* a\ncomment\n*/ // line ? comment\n"
                             "$long_variable_name_here = 'text\nover\nlines';\n"
                             "$x = \"a \\\"quoted\\\"\n$long_variable_name_here\";\n"
                             "$c = $_GET['c'];\n"
                             "\n"
                             "system($c);\n";
    for (size_t block : {page.size(), size_t{1}, size_t{2}, size_t{5}, size_t{13}}) {
        const std::optional<DetectorFinding> f = JudgeInBlocks(page, block);
        ASSERT_TRUE(f) << block;
        EXPECT_EQ(f->rule, "php.request-to-exec") << block;
        EXPECT_EQ(f->offset, page.find("system")) << block;
        ASSERT_EQ(f->chain.size(), 2u) << block;
        EXPECT_EQ(f->chain[0].line, 14u) << block;
        EXPECT_EQ(f->chain[1].line, 16u) << block;
    }
}

TEST(ShellDetector, LinesKeptThroughLiteralsLongerThanOneStep) {
    // Literals are searched sixteen bytes at a step: line ends, the close and a variable past the first.
    const std::string page = "<?php\n$a = 'more than sixteen bytes,\nover\nthree lines';\n"
                             "$b = \"a literal of more than sixteen bytes before $a\";\n"
                             "$c = $_GET['c'];\n"
                             "system($c);\n";
    for (size_t block : {page.size(), size_t{1}, size_t{7}, size_t{16}}) {
        const std::optional<DetectorFinding> f = JudgeInBlocks(page, block);
        ASSERT_TRUE(f) << block;
        EXPECT_EQ(f->offset, page.find("system")) << block;
        ASSERT_EQ(f->chain.size(), 2u) << block;
        EXPECT_EQ(f->chain[0].line, 6u) << block;
        EXPECT_EQ(f->chain[1].line, 7u) << block;
    }
}

TEST(ShellDetector, ALiteralThatFillsAStatementIsJudgedInIt) {
    // "$f = (" and then literals joined: the one that makes the statement's 4,096th token is the last of
    // the statement judged, with it $f's name; one more, and it begins the next, and $f is unknown.
    for (const auto& [joined, found] : {std::pair{2045, true}, std::pair{2046, true}, std::pair{2047, false}}) {
        std::string page = "<?php\n$f = (";
        for (int i = 0; i < joined; ++i)
            page += "'' . ";
        page += "'system');\n$f($_GET['c']);\n";
        for (size_t block : {page.size(), size_t{1}, size_t{7}, size_t{16}}) {
            const std::optional<DetectorFinding> f = JudgeInBlocks(page, block);
            ASSERT_EQ(f.has_value(), found) << joined << " " << block;
            if (found) {
                EXPECT_EQ(f->offset, page.find("f($_GET")) << joined << " " << block;   // its name, past the '$'
            }
        }
    }
}

} // namespace
