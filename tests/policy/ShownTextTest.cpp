// The real code page 936 at the edge: what it holds stays as it is, the rest is escaped, and the
// tool's console and UTF-8 output get the name itself back.
#include "ShownText.h"
#include "Utf8Text.h"
#include "Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace policy;

namespace {
std::string Utf8(const std::wstring& wide)
{
    const std::u16string units(wide.begin(), wide.end());
    return Utf8FromUtf16(units.data(), units.size());
}
}

TEST(ShownText, CodePage936KeepsWhatItHoldsAndEscapesTheRest)
{
    struct Case {
        std::wstring name;
        std::string shown;   // code page 936 bytes (the literals here are compiled to it)
    };
    const Case cases[] = {
        {L"d:\\网站\\首页.asp", "d:\\网站\\首页.asp"},
        {L"d:\\win\U0001F600.asp", "d:\\win^{1F600}.asp"},
        {L"\xD398\xC774\xC9C0", "^{D398}^{C774}^{C9C0}"},                   // Hangul
        {L"\x30DA\x30FC\x30B8", "ページ"},                                    // kana have a place
        {L"a^b", "a^^b"},
        {std::wstring(L"x") + wchar_t(0xD800), "x^{D800}"},
        {L"\x00E9", "é"},                                                    // pinyin letters are there
    };
    for (const Case& c : cases) {
        const std::string utf8 = Utf8(c.name);
        EXPECT_EQ(Shown(utf8), c.shown);
        EXPECT_EQ(WideFromShown(Shown(utf8), true), c.name) << c.shown;
    }
    EXPECT_EQ(Utf8FromCodePage936("d:\\网站"), Utf8(L"d:\\网站"));
}

TEST(ShownText, KeywordsStayTheBytesTheyWere)
{
    const std::string keyword = "eval(^\xD7\x5C";   // a trail byte 0x5C and a caret
    EXPECT_EQ(ShownEntry({ListId::ScanKeywords, 0, keyword}), "eval(^^\xD7\x5C");
    EXPECT_EQ(ShownEntry({ListId::StrictMonitoredDirs, 0, Utf8(L"d:\\\U0001F600")}), "d:\\^{1F600}");
}

TEST(ShownText, WidePathAndNarrowNameGoBothWaysForEveryName)
{
    for (const std::wstring& name : {std::wstring(L"win\U0001F600.asp"), std::wstring(L"a") + wchar_t(0xDC00) + L"b",
                                     std::wstring(L"网站")}) {
        std::string narrow;
        ASSERT_TRUE(NarrowName(name.c_str(), narrow));
        EXPECT_EQ(WidePath(narrow), name);
    }
    const std::string longPath = "d:\\" + std::string(300, 'x');
    EXPECT_EQ(WidePath(longPath).substr(0, 7), L"\\\\?\\d:\\");
}
