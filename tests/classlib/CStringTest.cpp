// Test sources are compiled to code page 936: "网站" here is the bytes CD F8 D5 BE.
#include "CString.h"
#include "CStringArray.h"

#include <gtest/gtest.h>

namespace {
// 玕 is AB 5C in code page 936: its trail byte is a backslash. 乇 is 81 41 ... its trail is 'A'.
const char kTrailBackslash[] = "\xAB\x5C";
const char kTrailLetterA[] = "\x81\x41";
// 网站 in code page 936, written as bytes so that a native build (UTF-8 literals) holds them too.
const char kWebsite[] = "\xCD\xF8\xD5\xBE";
}

TEST(CStringTest, LengthsAreBytesAndZeroBytesAreKept)
{
    EXPECT_EQ(CString(kWebsite).GetLength(), 4);
    CString withZero("a\0b", 3);
    EXPECT_EQ(withZero.GetLength(), 3);
    EXPECT_EQ(withZero[1], '\0');
    EXPECT_TRUE(CString().IsEmpty());
}

TEST(CStringTest, FindNeverMatchesOnATrailByte)
{
    CString path = CString("d:") + kTrailBackslash + "x\\y";
    EXPECT_EQ(path.Find('\\'), 5);
    EXPECT_EQ(path.Find("\\"), 5);
    EXPECT_EQ(path.Find("\\", 3), 5);
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(CString(kTrailLetterA).Find('A'), -1);
    EXPECT_EQ(CString("abcabc").Find("bc", 2), 4);
    EXPECT_EQ(CString("abc").Find(""), -1);
}

TEST(CStringTest, ReplaceAndRemoveSkipTrailBytes)
{
    CString text = CString(kTrailBackslash) + "\\\\";
    EXPECT_EQ(text.Replace("\\", "/"), 2);
    EXPECT_EQ(text, CString(kTrailBackslash) + "//");

    CString letters = CString(kTrailLetterA) + "AA";
    EXPECT_EQ(letters.Remove('A'), 2);
    EXPECT_EQ(letters, CString(kTrailLetterA));

    CString many("d:\\a d:\\b D:\\c");
    EXPECT_EQ(many.Replace("d:\\", "\\Device\\HarddiskVolume2\\"), 2);
    EXPECT_EQ(many, "\\Device\\HarddiskVolume2\\a \\Device\\HarddiskVolume2\\b D:\\c");
}

TEST(CStringTest, CaseChangesTouchOnlySingleByteLetters)
{
    CString text = CString("AbC") + kTrailLetterA + "网站";
    text.MakeLower();
    EXPECT_EQ(text, CString("abc") + kTrailLetterA + "网站");
    text.MakeUpper();
    EXPECT_EQ(text, CString("ABC") + kTrailLetterA + "网站");

    EXPECT_EQ(CString("D:\\Web").CompareNoCase("d:\\WEB"), 0);
    EXPECT_NE(CString("\x81\x41").CompareNoCase("\x81\x61"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
}

TEST(CStringTest, TrimTakesSingleByteWhiteSpaceOnly)
{
    CString text(" \t\r\n\v\f网站 a\t \r\n");
    text.Trim();
    EXPECT_EQ(text, "网站 a");
    CString stars("**a*b**");
    stars.Trim('*');
    EXPECT_EQ(stars, "a*b");
    // The trail byte of 乇 is 'A': trimming 'A' from the right must not cut the character.
    CString trail = CString(kTrailLetterA) + "AA";
    trail.TrimRight('A');
    EXPECT_EQ(trail, CString(kTrailLetterA));
}

TEST(CStringTest, MidLeftRightClampToTheText)
{
    CString text("abcdef");
    EXPECT_EQ(text.Mid(2), "cdef");
    EXPECT_EQ(text.Mid(2, 2), "cd");
    EXPECT_EQ(text.Mid(10), "");
    EXPECT_EQ(text.Left(10), "abcdef");
    EXPECT_EQ(text.Right(2), "ef");
    EXPECT_EQ(text.Right(0), "");
}

TEST(CStringTest, FormatAndBuffers)
{
    CString text;
    text.Format("%s=%d", "autorun", 1);
    EXPECT_EQ(text, "autorun=1");
    text.AppendFormat("!%03d", 7);
    EXPECT_EQ(text, "autorun=1!007");

    CString buffer;
    char* raw = buffer.GetBuffer(260);
    strcpy(raw, "C:\\Windows");
    buffer.ReleaseBuffer();
    EXPECT_EQ(buffer, "C:\\Windows");
    EXPECT_EQ(buffer.GetLength(), 10);
}

TEST(CStringArrayTest, AddInsertRemove)
{
    CStringArray list;
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("c"), 1);
    list.InsertAt(1, "b");
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[1], "b");
    list.RemoveAt(0);
    EXPECT_EQ(list.GetAt(0), "b");
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}
