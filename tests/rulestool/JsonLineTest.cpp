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
    EXPECT_EQ(rules::KeywordsOfSetFile("# header\n\neval($_post\r\n  # indented comment\n  *assert*(*$_get*  \n"),
              (std::vector<std::string>{"eval($_post", "*assert*(*$_get*"}));
    EXPECT_EQ(rules::WithKeywordScriptTypes({"ASP", ".php", "jsp"}), "ASP\r\n.php\r\njsp\r\naspx\r\nasa\r\ncer\r\ncdx\r\nashx\r\nphtml\r\n");
}
