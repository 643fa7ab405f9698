// UTF-8 paths: every UTF-16 name back unchanged, case folded as NTFS compares names, and the escape
// of what a code page 936 line cannot hold.
#include "PathText.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace policy;

TEST(Utf8Names, EveryUtf16NameComesBackUnchanged)
{
    const std::u16string names[] = {
        u"a.asp",
        u"网站\\首页.asp",
        u"win\U0001F600.asp",                          // a pair of surrogates: four bytes
        std::u16string(u"x") + char16_t(0xD800) + u"y",   // a lone high surrogate
        std::u16string(1, char16_t(0xDC00)),              // a lone low one at the start
        std::u16string(u"a") + char16_t(0xDBFF),          // a high one at the end
        std::u16string(u"") + char16_t(0xDC00) + char16_t(0xD800),   // low then high: no pair
    };
    for (const std::u16string& name : names) {
        const std::string utf8 = Utf8FromUtf16(name.data(), name.size());
        EXPECT_EQ(Utf16FromUtf8(utf8), name) << utf8;
    }
    const std::string emoji = u8"win😀";   // out of the macro: its text is compiled in code page 936 too
    EXPECT_EQ(Utf8FromUtf16(u"win\U0001F600", 5), emoji);
    EXPECT_EQ(Utf16FromUtf8("a\xFF" "b"), std::u16string(u"a\uFFFDb")) << "a byte that begins nothing";
}

TEST(Utf8Names, CaseFoldsAsNtfsComparesNames)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"INDEX.ASP", "index.asp", true},
        {u8"ÀÉÎÕÜ", u8"àéîõü", true},                 // Latin-1
        {u8"ŁŚŽĐ", u8"łśžđ", true},                   // Latin Extended-A
        {u8"ǄƁ", u8"ǆɓ", true},                       // Latin Extended-B
        {u8"ΑΒΓΣ", u8"αβγς", true},                   // Greek, final sigma too
        {u8"ПРИВЕТ", u8"привет", true},               // Cyrillic
        {u8"ԱԲԳ", u8"աբգ", true},                     // Armenian
        {u8"ＷＥＢ", u8"ｗｅｂ", true},               // fullwidth Latin
        {u8"ႠႡ", u8"ⴀⴁ", true},                       // Georgian
        {u8"Ɐ", u8"ɐ", true},                         // three bytes against two
        {u8"ウェブ", u8"うぇぶ", false},              // kana have no case
        {u8"한국", u8"한국", true},
        {u8"网站", u8"網站", false},                  // simplified and traditional are other names
        {u8"straße", u8"STRASSE", false},             // no folding to two characters
        {u8"😀", u8"😁", false},
        {"a", u8"а", false},                          // Latin a and Cyrillic а
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(CompareFolded(c.a, c.b) == 0, c.same) << c.a << " " << c.b;
    }
    EXPECT_LT(CompareFolded(u8"d:\\Web\\Я", u8"d:\\web]"), 0) << "a folder's paths sort before its name and ']'";
}

TEST(Utf8Names, ContinuationBytesAreNeverSeparatorsNorDots)
{
    // 尮 is U+5C2E: its code point holds 0x5C and 0x2E, its UTF-8 bytes neither.
    std::string_view type;
    EXPECT_FALSE(FileTypeOf(u8"尮", type));
    EXPECT_EQ(FileNameOf(u8"d:\\web\\名字.asp"), u8"名字.asp");
    ASSERT_TRUE(FileTypeOf(u8"名字.网页", type));
    EXPECT_EQ(type, u8"网页");
    const std::string greek = NormaliseDirectory(u8"d:\\ΣΊΤΕ\\");
    const std::string below = u8"D:\\σίτε\\a", beside = u8"d:\\σίτεx\\a";
    EXPECT_TRUE(DirectoryCovers(greek, below));
    EXPECT_FALSE(DirectoryCovers(greek, beside));
    EXPECT_FALSE(DirectoryCovers(NormaliseDirectory(u8"d:\\网"), u8"d:\\网站"));
    EXPECT_TRUE(ContainsRun(FoldCase(u8"мой_ШЕЛЛ.php"), FoldCase(u8"шелл")));
}

TEST(Utf8Names, EscapedWhereTheTargetCannotHoldAndReadBack)
{
    // A target that holds ASCII and CJK ideographs only, as a stand-in for code page 936.
    const auto cjk = [](uint32_t code) { return code >= 0x4E00 && code <= 0x9FFF; };
    struct Case {
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {u8"d:\\网站\\a.asp", u8"d:\\网站\\a.asp"},
        {u8"d:\\win😀.asp", "d:\\win^{1F600}.asp"},
        {u8"カナ", "^{30AB}^{30CA}"},
        {"a^{41}^", "a^^{41}^^"},                          // the escape character itself
        {std::string("x\xED\xA0\x80"), "x^{D800}"},        // a lone surrogate
    };
    for (const Case& c : cases) {
        const std::string shown = EscapeUnrepresentable(c.text, cjk);
        EXPECT_EQ(shown, c.shown);
        const std::u16string wide = Utf16FromUtf8(shown);
        EXPECT_EQ(UnescapeShown(wide, true), Utf16FromUtf8(c.text)) << c.shown;
    }
    EXPECT_EQ(UnescapeShown(u"x^{D800}", false), u"x^{D800}") << "UTF-8 output keeps a lone surrogate escaped";
    for (const char16_t* literal : {u"^{}", u"^{1234567}", u"^{12", u"^{g}", u"^x", u"^"})
        EXPECT_EQ(UnescapeShown(literal, true), literal) << "what is no escape stays as it is";
}
