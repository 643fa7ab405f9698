/*
 * Pins down the text rules applied to a typed list before it is stored: tidying blank lines,
 * stripping dots from script types, normalising keywords with asterisks, and deciding whether a
 * list counts as filled in. The functions work on plain text, so no window or file is needed. Most
 * tests are tables of input and expected output run through small std::string wrappers.
 */
#include "ListEdits.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct Case {
    std::string input;
    std::string expected;
};

std::string Tidy(const std::string& text) { return TidyListText(CString(text)).Bytes(); }
std::string Scripts(const std::string& text) { return TidyScriptTypes(CString(text)).Bytes(); }
std::string Keywords(const std::string& text) { return NormaliseKeywords(CString(text)).Bytes(); }
}

TEST(TidyListText, TakesOutBlankLinesInTwoPassesAndTrimsTheEnds)
{
    // A pass turns each pair of line breaks into one, so four become two and then one, while nine
    // become five and then three.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\r\n ", ""},
        {"a\r\n\r\nb", "a\r\nb"},
        {"a\r\n\r\n\r\n\r\nb", "a\r\nb"},                          // four breaks: two passes suffice
        {"a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nb", "a\r\n\r\n\r\nb"},  // nine: only brought down to three
        {"\r\n\r\n  d:\\web  \r\n", "d:\\web"},
        {"a \r\n b", "a \r\n b"},                                   // inside the text nothing is trimmed
        {"a\n\nb", "a\n\nb"},                                       // bare LF is left to the rule store
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tidy(c.input), c.expected) << c.input;
}

TEST(TidyScriptTypes, RemovesEveryDot)
{
    // Trimming has to follow the removal of dots: "..\r\n." leaves just a line break and ". . ."
    // just spaces, and both must end up empty.
    const Case cases[] = {
        {".asp\r\n.php", "asp\r\nphp"},
        {"\r\n\r\n .aspx. \r\n\r\n\r\n", "aspx"},
        {". . .", ""},                 // only spaces are left, and they are trimmed away
        {"as p.\r\n. php", "as p\r\n php"},   // inside the text spaces stay
        {"..\r\n.", ""},
        {"a.s.p", "asp"},
        {".网页", "网页"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scripts(c.input), c.expected) << c.input;
}

TEST(NormaliseKeywords, WrapsKeywordsWithAsteriskAndShortensRuns)
{
    // One asterisk anywhere switches the whole text to line-by-line handling, where every kept
    // line ends in a line break; without one, even blank lines and outer spaces survive. Runs
    // shrink in two passes, so five asterisks become three, then two.
    const Case cases[] = {
        {"wscript.shell", "wscript.shell"},                                   // no "*": left as it is
        {"wscript.shell\r\n\r\n  spaced  ", "wscript.shell\r\n\r\n  spaced  "},
        {"*fsockopen*(*udp://*)*", "*fsockopen*(*udp://*)*\r\n"},
        {"fsockopen*(*udp://*)", "*fsockopen*(*udp://*)*\r\n"},
        {"eval*(*gzuncompress*(*base64_decode*(", "*eval*(*gzuncompress*(*base64_decode*(*\r\n"},
        {"wscript.shell\r\neval*(*gzuncompress*(*base64_decode*(",
         "wscript.shell\r\n*eval*(*gzuncompress*(*base64_decode*(*\r\n"},
        {"a**b", "*a*b*"  "\r\n"},
        {"a***b", "*a*b*\r\n"},
        {"a****b", "*a*b*\r\n"},
        {"a*****b", "*a**b*\r\n"},                                          // two passes only
        {"*", "*\r\n"},
        {"  a*b  \r\n\r\n\n\r  c  ", "*a*b*\r\nc\r\n"},                      // lines trimmed, empty ones dropped
        {"木马*特征", "*木马*特征*\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keywords(c.input), c.expected) << c.input;
}

TEST(NormaliseKeywords, DropsLinesOf260BytesOrMore)
{
    std::string kept(259, 'k');
    std::string dropped(260, 'd');
    // The line "a*" is needed: with no asterisk in the text it would come back unchanged and the
    // length limit would not show.
    EXPECT_EQ(Keywords(kept + "\r\n" + dropped + "\r\na*"), kept + "\r\n*a*\r\n");
    // Lengths count bytes: 130 Chinese characters are 260 bytes.
    std::string chinese;
    for (int i = 0; i < 130; ++i)
        chinese += "字";
    EXPECT_EQ(Keywords(chinese + "\r\n*x"), "*x*\r\n");
}

TEST(IsListFilledIn, CountsBytesUpToTheLimit)
{
    // The minimum is inclusive and the upper limit exclusive: three bytes satisfy a minimum of 3,
    // 266239 bytes still count as filled in, and 266240 do not.
    EXPECT_FALSE(IsListFilledIn(CString("d:"), 3));
    EXPECT_TRUE(IsListFilledIn(CString("d:\\"), 3));
    EXPECT_FALSE(IsListFilledIn(CString(""), 1));
    EXPECT_TRUE(IsListFilledIn(CString("字"), 2));
    EXPECT_TRUE(IsListFilledIn(CString(std::string(266239, 'a')), 1));
    EXPECT_FALSE(IsListFilledIn(CString(std::string(266240, 'a')), 1));
}
