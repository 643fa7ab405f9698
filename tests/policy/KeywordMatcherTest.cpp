/*
 * Checks that the keyword matcher reports the right keyword index and start offset, or no match.
 * Fixed cases run the one-shot search and a reference search over the same keywords and gap, so
 * both must give the result in the table. Other tests cut the content into blocks for a stream,
 * which has to carry half-found keywords from one block to the next and give the same answer
 * wherever the cuts fall. The last test compares the stream with the reference on generated input.
 */
#include "KeywordStream.h"
#include "ReferenceMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace policy;

namespace {
struct Case {
    std::vector<std::string> keywords;
    std::string content;
    // Index into keywords, signed so that -1 fits; when it is negative the offset is ignored.
    long long keyword;   // -1: no match
    unsigned long long offset;
};

std::string Describe(const std::optional<KeywordMatch>& match)
{
    return match ? std::to_string(match->keyword) + "@" + std::to_string(match->offset) : "none";
}

std::string Expected(const Case& c)
{
    // Uses the same text form as Describe, so one string comparison checks index and offset
    // together and a failure prints both.
    return c.keyword < 0 ? "none" : std::to_string(c.keyword) + "@" + std::to_string(c.offset);
}

// The stream fed in blocks that end at the given offsets, then the rest.
std::optional<KeywordMatch> FeedInBlocks(const KeywordSet& set, const std::string& content,
                                         const std::vector<size_t>& cuts)
{
    // The cuts must ascend and stay within the content: cut - at is unsigned and would wrap
    // otherwise. Two equal cuts feed an empty block.
    KeywordStream stream(set);
    size_t at = 0;
    for (size_t cut : cuts) {
        // The result is ignored, so blocks keep coming after a match and Match() must still hold
        // the first one.
        stream.Feed(content.data() + at, cut - at);
        at = cut;
    }
    stream.Feed(content.data() + at, content.size() - at);
    return stream.Match();
}

void ExpectEverywhere(const Case& c, size_t gap = kMaxKeywordGap)
{
    const KeywordSet set(c.keywords, gap);
    EXPECT_EQ(Describe(FindKeyword(set, c.content.data(), c.content.size())), Expected(c)) << c.content;
    EXPECT_EQ(Describe(ReferenceFindKeyword(c.keywords, c.content, gap)), Expected(c)) << c.content;
}

std::string Filler(size_t length) { return std::string(length, '.'); }
}

TEST(KeywordMatcher, MatchesPiecesInOrderIgnoringAsciiCaseOnly)
{
    // In a keyword '*' separates pieces and is never matched literally. Leading, trailing and
    // repeated stars add nothing, and a keyword without pieces matches nothing. Pieces may touch
    // but not overlap: for "aa*ab" in "aaaab", "ab" starts at 3, so the latest "aa" that ends by
    // then starts at 1.
    const Case cases[] = {
        {{"wscript.shell"}, "x WScript.Shell y", 0, 2},
        {{"EVAL"}, "eval", 0, 0},
        {{"*eval*(*"}, "$x = eval ($_POST['a']);", 0, 5},
        {{"eval*(*$_post"}, "EVAL(\n\t$_Post['x'])", 0, 0},
        {{"a**b"}, "a b", 0, 0},
        {{"***a*"}, "xa", 0, 1},
        {{"*"}, "*", -1, 0},
        {{"", "**"}, "anything", -1, 0},
        {{"b*a"}, "a b", -1, 0},                          // out of order
        {{"aba*bab"}, "abab", -1, 0},                     // the pieces would overlap
        {{"aba*bab"}, "ababab", 0, 0},
        {{"ab*ab"}, "ab", -1, 0},                         // one occurrence serves one piece only
        {{"aa*ab"}, "aaaab", 0, 1},                       // "aa" ending after "ab" starts does not count
        {{"\xC4\xBE"}, "\xC4\xBF", -1, 0},               // other bytes exactly
        {{"\xE6\x9C\xA8\xE9\xA9\xAC"}, "x\xE6\x9C\xA8\xE9\xA9\xAC", 0, 1},
        {{"\xC4\xBE*\xC4\xBF"}, "\xC4\xBE\n\xC4\xBF", 0, 0},
    };
    for (const Case& c : cases)
        ExpectEverywhere(c);
}

TEST(KeywordMatcher, ReportsTheMatchThatEndsFirstFromItsLatestStart)
{
    // The earliest end picks the keyword, then the latest start that still completes it gives the
    // offset: in "a a b" the "b" ends the match and the nearer "a", at 2, is reported.
    const Case cases[] = {
        {{"zzz", "abc"}, "abc zzz", 1, 0},
        {{"bc", "abc"}, "abc", 0, 1},                     // same end: the lower index
        {{"abc", "bc"}, "abc", 0, 0},
        {{"a*b"}, "a a b", 0, 2},
        {{"a*b*c"}, "a b a c", 0, 0},                     // the second "a" has no "b" after it
        {{"a*b"}, std::string(10000, 'a') + "b", 0, 9999},
    };
    for (const Case& c : cases)
        ExpectEverywhere(c);
}

TEST(KeywordMatcher, AllowsAtMostTheGapBetweenPieces)
{
    // Exactly the longest gap allowed; one more '.' must break the match. The limit holds between
    // neighbouring pieces, not over the whole keyword, so "a*b*c" may span two full gaps. In the
    // last case the first "a" is too far away, and the second, at gap + 2, takes over.
    const std::string gap = Filler(kMaxKeywordGap);
    const Case cases[] = {
        {{"eval*("}, "eval" + gap + "(", 0, 0},
        {{"eval*("}, "eval" + gap + ".(", -1, 0},
        {{"a*b*c"}, "a" + gap + "b" + gap + "c", 0, 0},
        {{"a*b*c"}, "a" + gap + "b" + gap + ".c", -1, 0},
        {{"a*b"}, "a" + gap + ".a" + gap + "b", 0, kMaxKeywordGap + 2},
    };
    for (const Case& c : cases)
        ExpectEverywhere(c);
}

TEST(KeywordMatcher, FindsMatchesAcrossEveryBlockBoundary)
{
    const std::vector<std::string> keywords = {"*fsockopen*(*udp://*)*", "wscript.shell"};
    const std::string content = "<?php $s = FSOCKOPEN (\"UDP://\" . $h) ?> WScript.Shell";
    const KeywordSet set(keywords);
    // Starting second at first also covers empty blocks, at the start, in the middle and at the
    // end.
    for (size_t first = 0; first <= content.size(); ++first) {
        for (size_t second = first; second <= content.size(); ++second) {
            const std::optional<KeywordMatch> match = FeedInBlocks(set, content, {first, second});
            EXPECT_EQ(Describe(match), "0@11") << first << " " << second;
        }
    }
    std::vector<size_t> everyByte;
    // Starts at 1 because a cut is where a block ends; the last byte is fed as the rest.
    for (size_t at = 1; at < content.size(); ++at)
        everyByte.push_back(at);
    EXPECT_EQ(Describe(FeedInBlocks(set, content, everyByte)), "0@11");
}

TEST(KeywordMatcher, FindsPiecesAtEveryPlaceOfALongBlock)
{
    // A long block is walked in lanes side by side; a piece may straddle where they meet.
    const KeywordSet whole({"abcdefgh"});
    // Matches the same eight bytes with a gap of four, "cdef", so the expected offset is the same
    // as for the whole keyword.
    const KeywordSet pieces({"ab*gh"});
    // The last position is 1992, where the keyword ends on the final byte.
    for (size_t at = 0; at + 8 <= 2000; ++at) {
        std::string content = Filler(2000);
        content.replace(at, 8, "abcdefgh");
        const std::string expected = "0@" + std::to_string(at);
        ASSERT_EQ(Describe(FindKeyword(whole, content.data(), content.size())), expected);
        ASSERT_EQ(Describe(FindKeyword(pieces, content.data(), content.size())), expected);
    }
}

TEST(KeywordMatcher, StopsAtTheFirstMatchAndStartsAfreshAfterReset)
{
    const KeywordSet set({"eval*(", "zz"});
    KeywordStream stream(set);
    EXPECT_FALSE(stream.Feed("eval", 4));
    // The "(" completes the first keyword before "zz" in the same block can end.
    EXPECT_TRUE(stream.Feed("(zz", 3));
    // Once matched, the stream keeps answering true, and a later "zz" does not replace the match.
    EXPECT_TRUE(stream.Feed("zz", 2));
    EXPECT_EQ(Describe(stream.Match()), "0@0");

    // Pieces seen before the reset are forgotten.
    stream.Reset();
    EXPECT_FALSE(stream.Feed("eval", 4));
    stream.Reset();
    EXPECT_FALSE(stream.Feed("(", 1));
    EXPECT_FALSE(stream.Match().has_value());
}

TEST(KeywordMatcher, AgreesWithTheReferenceOnRandomKeywordsAndBlocks)
{
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(2024);
    // So few letters make repeated, overlapping and star-only keywords frequent.
    const std::string keywordBytes = "abAB*";
    const std::string contentBytes = "abAB\xC4";
    auto pick = [&](const std::string& from, size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += from[random() % from.size()];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> keywords;
        for (size_t k = random() % 4 + 1; k > 0; --k)
            keywords.push_back(pick(keywordBytes, random() % 7 + 1));
        // Short contents dense with pieces, or long ones with a few pieces strewn over filler,
        // which the matcher walks in side-by-side lanes.
        const bool longContent = round % 3 == 0;
        std::string content = pick(contentBytes, random() % 60);
        if (longContent) {
            // At least 300 bytes, so the modulo by content.size() below never divides by zero.
            content = Filler(random() % 3000 + 300);
            for (size_t n = random() % 12; n > 0; --n)
                content.insert(random() % content.size(), pick(contentBytes, random() % 6 + 1));
        }
        // Small limits, down to 0 where pieces must touch, so that the gap often decides the
        // result.
        const size_t gap = longContent ? random() % 400 : random() % 6;
        const KeywordSet set(keywords, gap);
        std::vector<size_t> cuts;
        const size_t step = longContent ? random() % 2000 + 1 : 9;
        for (size_t at = 0; at < content.size(); at += random() % step)
            cuts.push_back(at);
        EXPECT_EQ(Describe(FeedInBlocks(set, content, cuts)),
                  Describe(ReferenceFindKeyword(keywords, content, gap)))
            << "gap " << gap << " content " << content << " first keyword " << keywords[0];
    }
}
