// What the detector takes in runs rather than byte by byte: the name lists and tables looked up by hash,
// whose names are compared a word at a time, and the PHP lexer's runs of markup, blanks, names, strings
// and comments, which must keep lines and offsets.
#include "NameLists.h"
#include "NameTable.h"
#include "ShellDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace policy;
using policy::detector::NameTable;
using policy::detector::SameName;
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

TEST(NameTable, TellsNamesApartAndKeepsThemThroughGrowthErasureAndTheNextFile) {
    // Names of every length to 20, each beside its copies with one byte changed, wherever that byte is:
    // the words compared tell them all apart. Two hundred of them make the index grow, more than once.
    std::vector<std::string> names;
    for (size_t n = 1; n <= 20; ++n) {
        const std::string plain(n, 'a');
        names.push_back(plain);
        for (size_t at = 0; at < n; ++at) {
            names.push_back(plain);
            names.back()[at] = 'b';
            EXPECT_FALSE(SameName(plain, names.back())) << names.back();
            EXPECT_FALSE(SameName(names.back(), plain)) << names.back();
        }
        EXPECT_TRUE(SameName(plain, std::string(plain))) << plain;
        EXPECT_FALSE(SameName(plain, plain + "a")) << plain;
    }
    NameTable<size_t> table;
    for (size_t file = 0; file < 3; ++file) {   // the next file reuses the entries and the index
        const size_t* second = nullptr;   // an entry stays put while others come and go
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(table.try_emplace(names[i], i + file).second) << names[i];
            if (i == 1)
                second = &table.find(names[1])->second;
        }
        for (size_t i = 0; i < names.size(); i += 3)
            EXPECT_EQ(table.erase(names[i]), 1u) << names[i];
        for (size_t i = 0; i < names.size(); i += 6)   // made again in the entries erased
            EXPECT_TRUE(table.try_emplace(names[i], i + file).second) << names[i];
        for (size_t i = 0; i < names.size(); ++i) {
            const auto it = table.find(names[i]);
            if (i % 3 == 0 && i % 6 != 0) {
                EXPECT_EQ(it, table.end()) << names[i];
            } else {
                ASSERT_NE(it, table.end()) << names[i];
                EXPECT_EQ(it->second, i + file) << names[i];
            }
        }
        EXPECT_EQ(second, &table.find(names[1])->second);
        EXPECT_FALSE(table.try_emplace(names[1], 0).second);
        EXPECT_EQ(table.count(std::string(21, 'a')), 0u);
        table.clear();
        for (const std::string& n : names)
            EXPECT_EQ(table.count(n), 0u) << n;
    }
    // A file of more names than a table keeps: let go whole, and filled again from nothing.
    for (size_t round = 0; round < 2; ++round) {
        for (size_t i = 0; i < 5000; ++i)
            table.try_emplace("$v" + std::to_string(i), i);
        EXPECT_EQ(table.size(), 5000u);
        EXPECT_EQ(table.find("$v4999")->second, 4999u);
        table.clear();
        EXPECT_EQ(table.count("$v0"), 0u);
    }
    for (size_t i = 0; i < names.size(); ++i)
        table.try_emplace(names[i], i);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(table.find(names[i])->second, i) << names[i];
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
