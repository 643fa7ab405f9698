/*
 * Checks the two layers beneath a rule file: scrambling, which XORs a buffer in place, and the
 * fixed-width record, made of the entry, a zero byte, space padding and TAB CR LF. Records are
 * built with AppendRecord, damaged at chosen offsets and parsed again.
 */
#include "RuleRecord.h"
#include "Scramble.h"
#include "ScrambleKey.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

TEST(ScrambleTest, KeyIsTwentyPrintableCharacters)
{
    ASSERT_EQ(std::strlen(kRuleScrambleKey), 20u);
    // The range leaves out the space, control bytes and DEL.
    for (const char* k = kRuleScrambleKey; *k; ++k)
        EXPECT_TRUE(*k >= 0x21 && *k <= 0x7E) << *k;
}

TEST(ScrambleTest, IsItsOwnInverseAndOneMaskForEveryByte)
{
    // The explicit length of 10 keeps the zero byte and what follows it.
    std::string bytes("jpg\0   \t\r\n", 10);
    std::string scrambled = bytes;
    ASSERT_EQ(ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&scrambled[0]), scrambled.size()), 1);
    EXPECT_NE(scrambled, bytes);
    // The mask is taken from the first byte, and each later byte must show the same one, so its
    // position plays no part.
    unsigned char mask = static_cast<unsigned char>(scrambled[0] ^ bytes[0]);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(scrambled[i] ^ bytes[i]), mask);

    // Scrambling part by part gives the same bytes as scrambling the whole.
    std::string parts = bytes;
    // Pieces of 4 and 6 bytes must match the whole, so the mask may depend neither on the offset
    // nor on the length of a call.
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&parts[0]), 4);
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&parts[4]), parts.size() - 4);
    EXPECT_EQ(parts, scrambled);

    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&scrambled[0]), scrambled.size());
    EXPECT_EQ(scrambled, bytes);
}

TEST(ScrambleTest, RefusesWhatItCannotScramble)
{
    unsigned char byte = 'a';
    // Each refusal returns 0, and the byte must still be unchanged after the last one.
    EXPECT_EQ(ScrambleBuffer("", &byte, 1), 0);
    EXPECT_EQ(ScrambleBuffer(nullptr, &byte, 1), 0);
    EXPECT_EQ(ScrambleBuffer("k", nullptr, 1), 0);
    EXPECT_EQ(ScrambleBuffer("k", &byte, 0), 0);
    EXPECT_EQ(byte, 'a');
}

TEST(RuleRecordTest, LaysOutEntryZeroPaddingAndTerminator)
{
    std::string out;
    AppendRecord("jpg", 32, out);
    // 3 letters, the zero byte, 25 spaces and 3 terminator bytes make 32.
    EXPECT_EQ(out, std::string("jpg\0", 4) + std::string(25, ' ') + "\t\r\n");

    std::string full;
    AppendRecord(CString(std::string(28, 'x')), 32, full);
    // At the full 28 bytes no padding is left, but the zero byte remains.
    EXPECT_EQ(full, std::string(28, 'x') + std::string("\0\t\r\n", 4));
}

TEST(RuleRecordTest, ParsesWholeRecordsAndSkipsDamagedOnes)
{
    std::string good1, good2, brokenTerminator, emptyEntry, noZero;
    AppendRecord("a.asp", 32, good1);
    AppendRecord("b.php", 32, good2);
    AppendRecord("bad", 32, brokenTerminator);
    // In a record of 32 bytes the terminator lies at offsets 29 to 31, so this hits the CR.
    brokenTerminator[30] = 'X';
    emptyEntry = std::string(1, '\0') + std::string(28, ' ') + "\t\r\n";
    noZero = std::string(29, 'z') + "\t\r\n";

    // A skipped record still takes up its 32 bytes, so the parser stays in step and finds the last
    // good one. The four bytes of the tail are too short for a record.
    std::string content = good1 + brokenTerminator + emptyEntry + noZero + good2 + "tail";
    std::vector<CString> entries = ParseRecords(content, 32);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "a.asp");
    EXPECT_EQ(entries[1], CString(std::string(29, 'z')));   // no zero byte: up to the terminator
    EXPECT_EQ(entries[2], "b.php");
    EXPECT_TRUE(ParseRecords("short", 32).empty());
}
