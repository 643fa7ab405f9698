#include "RuleText.h"

#include <gtest/gtest.h>

using policy::ListId;

TEST(RuleText, ExportedListsComeBackAsTheyWere)
{
    policy::RuleSet rules;
    rules[ListId::StrictMonitoredDirs] = {"d:\\home\\web1\\wwwroot", "e:\\site"};
    rules[ListId::ScanKeywords] = {"eval($_post", "*fsockopen*(*udp://*)*", "#not a comment inside a list"};
    const std::string text = rules::FormatRuleText(rules, "heading");
    const rules::ParsedRuleText parsed = rules::ParseRuleText(text);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0];
    EXPECT_EQ(*parsed.lists[0], "d:\\home\\web1\\wwwroot\r\ne:\\site\r\n");
    // Every section is written, so an import of the file empties what was empty.
    for (int i = 1; i < policy::kListCount; ++i)
        ASSERT_TRUE(parsed.lists[static_cast<size_t>(i)].has_value()) << i;
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::StrictAllowedTypes)], "");
    // Inside a section "#" begins an entry, not a comment: nothing exported is lost on the way back.
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::ScanKeywords)],
              "eval($_post\r\n*fsockopen*(*udp://*)*\r\n#not a comment inside a list\r\n");
}

TEST(RuleText, ListsWithoutASectionAreLeftAsTheyAre)
{
    const rules::ParsedRuleText parsed =
        rules::ParseRuleText("# rules for web1\n\n[FileMonScanKeyWord.dat]\n  eval($_post  \r\n\r\n[FileMonChkExFile.dat]\n");
    EXPECT_TRUE(parsed.errors.empty());
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::ScanKeywords)], "eval($_post\r\n");
    EXPECT_EQ(*parsed.lists[static_cast<size_t>(ListId::StrictAllowedTypes)], "");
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
