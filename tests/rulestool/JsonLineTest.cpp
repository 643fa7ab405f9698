/*
 * Builds one JSON line and parses several keyword texts, then compares the results byte for byte.
 * The byte comparison matters because the strings are code page 936: a second byte of 0x5C must
 * not be escaped as a backslash. The keyword tests cover both what the parser skips and what it
 * refuses.
 */
#include "JsonLine.h"
#include "KeywordSetFile.h"

#include <gtest/gtest.h>

TEST(JsonLine, EscapesWhatJsonMustAndKeepsOtherBytes)
{
    // The last entry is one code page 936 character whose second byte is 0x5C: no backslash.
    const std::string text = rules::JsonLine()
                                 .Add("path", "d:\\web\\\"a\".asp")
                                 .Add("n", static_cast<int64_t>(-3))
                                 .Add("ok", true)
                                 .Add("list", std::vector<std::string>{"a\tb", std::string("\x01\xCD\xF8", 3), "\xAB\x5C"})
                                 .AddRaw("nested", "{}")
                                 .Text();
    EXPECT_EQ(text, "{\"path\":\"d:\\\\web\\\\\\\"a\\\".asp\",\"n\":-3,\"ok\":true,"
                    "\"list\":[\"a\\tb\",\"\\u0001\xCD\xF8\",\"\xAB\x5C\"],\"nested\":{}}");
}

TEST(KeywordSetFile, CommentsAndBlankLinesAreNotKeywords)
{
    // Line ends may be LF or CRLF, and blanks around a keyword are trimmed, so an indented "#"
    // still begins a comment.
    EXPECT_EQ(rules::ParseKeywordSet("# header\n\neval($_post\r\n  # indented comment\n  *assert*(*$_get*  \n").keywords,
              (std::vector<std::string>{"eval($_post", "*assert*(*$_get*"}));
    // Given types keep their spelling and order. ASP, .php and jsp are not added again, so case
    // and a leading dot do not count in the comparison.
    EXPECT_EQ(rules::WithKeywordScriptTypes({"ASP", ".php", "jsp"}), "ASP\r\n.php\r\njsp\r\naspx\r\nasa\r\ncer\r\ncdx\r\nashx\r\nphtml\r\n");
}

TEST(KeywordSetFile, ABadKeywordOrAFileOfNoTextIsRefused)
{
    const rules::KeywordSet bad = rules::ParseKeywordSet("# set\r\neval($_post\r\nassert(\x01$_get\r\n" + std::string(197, 'k') + "\r\n");
    EXPECT_EQ(bad.keywords, (std::vector<std::string>{"eval($_post"}));
    ASSERT_EQ(bad.errors.size(), 2u);
    EXPECT_EQ(bad.errors[0].rfind("第 3 行：FileMonScanKeyWord.dat", 0), 0u) << bad.errors[0];
    EXPECT_EQ(bad.errors[1].rfind("第 4 行：", 0), 0u) << bad.errors[1];

    std::string noise(64 * 1024, '\0');
    // A fixed start value gives the same noise on every run.
    uint32_t state = 64;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    const rules::KeywordSet junk = rules::ParseKeywordSet(noise);
    EXPECT_TRUE(junk.keywords.empty());
    EXPECT_EQ(junk.errors.size(), 1u);
}
