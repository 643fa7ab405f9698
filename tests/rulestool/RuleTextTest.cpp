/*
 * Turns rule lists into sectioned text and back, and feeds the parser texts it must refuse. A
 * parsed list is an optional string of entries, each ended by CRLF. No value means the text had no
 * section for that list, while an empty string means the section was there without entries. Errors
 * are gathered with their line numbers, and ErrorsToShow shortens them for display.
 */
#include "RuleText.h"

#include <gtest/gtest.h>

using policy::ListId;

TEST(RuleText, ExportedListsComeBackAsTheyWere)
{
    policy::RuleSet rules;
    rules[ListId::StrictMonitoredDirs] = {"d:\\home\\web1\\wwwroot", "e:\\site"};
    // The last entry looks like a comment and the second is full of stars; both must pass through
    // the text unchanged.
    rules[ListId::ScanKeywords] = {"eval($_post", "*fsockopen*(*udp://*)*", "#not a comment inside a list"};
    const std::string text = rules::FormatRuleText(rules, "heading");
    const rules::ParsedRuleText parsed = rules::ParseRuleText(text);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0];
    // Index 0 is StrictMonitoredDirs, which is why the loop below starts at 1.
    EXPECT_EQ(*parsed.lists[0], "d:\\home\\web1\\wwwroot\r\ne:\\site\r\n");
    // Every section is written, so an import of the file empties what was empty.
    for (int i = 1; i < policy::kListCount; ++i)
        ASSERT_TRUE(parsed.lists[static_cast<size_t>(i)].has_value()) << i;
    // A list that was never filled comes back as an empty string, not as a missing value.
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::StrictAllowedTypes)], "");
    // Inside a section "#" begins an entry, not a comment: nothing exported is lost on the way back.
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::ScanKeywords)],
              "eval($_post\r\n*fsockopen*(*udp://*)*\r\n#not a comment inside a list\r\n");
}

TEST(RuleText, ListsWithoutASectionAreLeftAsTheyAre)
{
    // The heading and the blank lines are skipped, blanks around the entry are trimmed, and LF and
    // CRLF may be mixed; the result has CRLF.
    const rules::ParsedRuleText parsed =
        rules::ParseRuleText("# rules for web1\n\n[FileMonScanKeyWord.dat]\n  eval($_post  \r\n\r\n[FileMonChkExFile.dat]\n");
    EXPECT_TRUE(parsed.errors.empty());
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::ScanKeywords)], "eval($_post\r\n");
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::StrictAllowedTypes)], "");
    // Without a value an import can tell this list from one that is to be emptied.
    EXPECT_FALSE(parsed.lists[static_cast<size_t>(ListId::StrictMonitoredDirs)].has_value());
}

TEST(RuleText, AFileThatCannotBeTrustedIsRefusedLineByLine)
{
    const rules::ParsedRuleText parsed = rules::ParseRuleText(
        "d:\\before\r\n[FileMonNoSuch.dat]\r\nx\r\n[FileMonChkDir.dat]\r\nd:\\web\r\n[FileMonChkDir.dat]\r\n");
    ASSERT_EQ(parsed.errors.size(), 4u);
    EXPECT_NE(parsed.errors[0].find("1"), std::string::npos);   // text before the first section
    EXPECT_NE(parsed.errors[1].find("FileMonNoSuch.dat"), std::string::npos);
    EXPECT_NE(parsed.errors[2].find("3"), std::string::npos);   // an entry of the unknown section
    EXPECT_NE(parsed.errors[3].find("6"), std::string::npos);   // the section given twice
}

TEST(RuleText, AnEntryNoRecordCanHoldRefusesTheImportNamingItsLine)
{
    using namespace std::string_literals;
    struct Case { const char* name; std::string entries; const char* section; const char* says; };
    // The sizes are those of the whole entry: 3 + 1000000 = 1000003 and 100 * 1024 = 102400. In a
    // record of 32 bytes, 29 characters leave no room for the zero byte before the three closing
    // bytes. The s suffix keeps the text after the embedded zero, which a plain literal would
    // lose.
    const Case cases[] = {
        {"a directory of a million characters", "d:\\" + std::string(1000000, 's'), "FileMonChkDir.dat", "1000003 字节"},
        {"a keyword of 100 KB", std::string(100 * 1024, 'k'), "FileMonScanKeyWord.dat", "102400 字节"},
        {"a type too long for 32 bytes", std::string(29, 't'), "FileMonChkExFile.dat", "29 字节"},
        {"a lone lead byte", "d:\\site\x81", "FileMonChkDir.dat", "GBK"},
        {"a lone 0x80", "d:\\\x80site", "FileMonChkDir.dat", "GBK"},
        {"a zero byte", "d:\\si\0te"s, "FileMonChkDir.dat", "零字节"},
        {"a control byte in a keyword", "eval\x1b($_post", "FileMonScanKeyWord.dat", "控制字符"},
    };
    for (const Case& c : cases) {
        const std::string text = "# heading\r\n["s + c.section + "]\r\nd:\\fine\r\n" + c.entries + "\r\n";
        const rules::ParsedRuleText parsed = rules::ParseRuleText(text);
        ASSERT_EQ(parsed.errors.size(), 1u) << c.name;
        EXPECT_EQ(parsed.errors[0].rfind("第 4 行：", 0), 0u) << c.name << ": " << parsed.errors[0];
        EXPECT_NE(parsed.errors[0].find(c.section), std::string::npos) << c.name;
        EXPECT_NE(parsed.errors[0].find(c.says), std::string::npos) << c.name << ": " << parsed.errors[0];
    }
}

TEST(RuleText, BytesThatAreNoTextAreRefusedWithOneMessage)
{
    // 10 MB of repeatable noise contain a great many line ends and bad characters, yet must not
    // give an error for each.
    std::string noise(10 << 20, '\0');
    uint32_t state = 18;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    const rules::ParsedRuleText parsed = rules::ParseRuleText("[FileMonChkDir.dat]\r\n" + noise);
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_NE(parsed.errors[0].find("不是代码页 936 的文本"), std::string::npos) << parsed.errors[0];
    // Even the list whose section line was readable gets no value, so nothing of such a file can
    // be imported.
    for (const auto& list : parsed.lists)
        EXPECT_FALSE(list.has_value());
}

TEST(RuleText, ErrorsPastTheFirstTwentyAreCounted)
{
    std::string text = "[FileMonChkExFile.dat]\r\n";
    // Each type of 40 characters is too long for its record of 32 bytes, so each line gives one
    // error.
    for (int i = 0; i < 45; ++i)
        text += std::string(40, 'x') + "\r\n";
    const rules::ParsedRuleText parsed = rules::ParseRuleText(text);
    ASSERT_EQ(parsed.errors.size(), 45u);
    const std::vector<std::string> shown = rules::ErrorsToShow(parsed.errors);
    // Twenty errors and one closing line make 21; 45 - 20 = 25 are counted in that line.
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown[19], parsed.errors[19]);
    EXPECT_EQ(shown[20], "……另有 25 个错误未列出");
    // Exactly twenty are shown as they are, without a closing line.
    EXPECT_EQ(rules::ErrorsToShow(std::vector<std::string>(20, "e")).size(), 20u);
}
