/*
 * Runs CheckEntry and LooksLikeText over tables of byte strings and compares the answers.
 * CheckEntry judges a single rule entry against a record width and names the first fault and its
 * offset, while LooksLikeText judges a whole file and tolerates some bad bytes. Each row carries a
 * name that is printed when its expectation fails.
 */
#include "EntryCheck.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;

TEST(EntryCheck, EachFaultIsFoundWhereItIs)
{
    // at is the offset of the offending byte, or the entry's own length for TooLong: 197 bytes at
    // width 200 give 197.
    struct Case { const char* name; std::string entry; int width; EntryFault fault; size_t at; };
    // The limit is the width less 4, so 200 takes 196 bytes and 32 takes 28. Literals such as
    // "\x81" "0" are split because a hex escape would otherwise swallow the digit after it.
    const Case cases[] = {
        {"fills its record", std::string(196, 'a'), 200, EntryFault::None, 0},
        {"one byte too long", std::string(197, 'a'), 200, EntryFault::TooLong, 197},
        {"a type of 28 bytes", std::string(28, 'a'), 32, EntryFault::None, 0},
        {"a type of 29 bytes", std::string(29, 'a'), 32, EntryFault::TooLong, 29},
        {"zero byte inside", "d:\\site\0x"s, 200, EntryFault::HoldsZero, 7},
        {"zero byte beats length", std::string(300, 'a') + '\0', 200, EntryFault::HoldsZero, 300},
        {"lead byte at the end", "d:\\site\x81", 200, EntryFault::BadCodePage, 7},
        {"lead byte before a digit", "ab\x81" "0", 200, EntryFault::BadCodePage, 2},
        {"lead byte before DEL", "\xB0\x7F", 200, EntryFault::BadCodePage, 0},
        {"lead byte before 0xFF", "\xB0\xFF", 200, EntryFault::BadCodePage, 0},
        {"lone 0x80", "a\x80" "b", 200, EntryFault::BadCodePage, 1},
        {"lone 0xFF", "\xFF", 200, EntryFault::BadCodePage, 0},
        {"Chinese name", "d:\\\xCD\xF8\xD5\xBE", 200, EntryFault::None, 0},
        {"trail bytes 0x40 and 0x5C", "\x81\x40\x95\x5C", 200, EntryFault::None, 0},
        {"control byte in a path", "d:\\a\x01" "b", 200, EntryFault::NotPrintable, 4},
        {"control byte in a keyword", "eval\x01(", 200, EntryFault::NotPrintable, 4},
        {"DEL in a keyword", "eval\x7F", 200, EntryFault::NotPrintable, 4},
        {"TAB inside", "eval\t($_post", 200, EntryFault::None, 0},
        {"escape byte in a keyword", "\x1B[0m", 200, EntryFault::NotPrintable, 0},
    };
    for (const Case& c : cases) {
        const EntryVerdict verdict = CheckEntry(c.entry, c.width);
        EXPECT_EQ(verdict.fault, c.fault) << c.name;
        // For an accepted entry the 0 in the table is a filler, so the offset is compared for
        // faults alone.
        if (c.fault != EntryFault::None) {
            EXPECT_EQ(verdict.at, c.at) << c.name;
        }
    }
}

TEST(EntryCheck, TextIsToldFromBinaryAsAWhole)
{
    // The fixed seed yields the same noise on each run, so a failure can be repeated.
    std::mt19937 random(18);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // Each character is followed by a zero byte, which makes 17 of the 34 bytes bad.
    std::string utf16;
    for (char c : "d:\\web\r\nd:\\site\r\n"s)
        utf16 += std::string(1, c) + '\0';
    // Each line is 17 bytes, 8,500 in all, with double-byte characters that must not count as bad.
    std::string gbk;
    for (int i = 0; i < 500; ++i)
        gbk += "d:\\\xCD\xF8\xD5\xBE\\wwwroot\r\n";

    struct Case { const char* name; std::string bytes; bool text; };
    // Eight bad bytes condemn a short file, yet ten pass in a long one, so the allowance grows
    // with size. The marked UTF-16 sample has just four bytes and is still refused, so the count
    // alone does not decide.
    const Case cases[] = {
        {"empty", "", true},
        {"code page 936 lines", gbk, true},
        {"one stray zero byte and a lone lead byte", "[FileMonChkDir.dat]\r\nd:\\a\0b\r\nd:\\c\x81\r\n"s, true},
        {"seven bad bytes in a short file", std::string(7, '\0'), true},
        {"eight bad bytes in a short file", std::string(8, '\0'), false},
        {"random bytes", noise, false},
        {"UTF-16 without a mark", utf16, false},
        {"UTF-16 with its mark", "\xFF\xFE" "d\0"s, false},
        {"ten bad bytes in twenty thousand", gbk + std::string(10, '\x01') + gbk, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeText(c.bytes), c.text) << c.name;
}
