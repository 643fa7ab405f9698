/*
 * Checks SHA-256 in three ways: against fixed digests, against itself when the input is cut
 * differently, and one block function against the other. BlockFunctions() supplies the functions
 * this processor can run, and the first two tests hand each to a Sha256 object, which buffers and
 * pads around it. The last test calls the block functions directly, with no padding involved.
 */
#include "Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace guard;

namespace {
// Every block function this processor runs: the portable one, and the accelerated one where it has one.
std::vector<Sha256BlockFunction> BlockFunctions()
{
    std::vector<Sha256BlockFunction> functions{Sha256BlocksPortable};
    if (Sha256BlockFunction accelerated = Sha256BlocksAccelerated())
        functions.push_back(accelerated);
    return functions;
}

const char* NameOf(Sha256BlockFunction blocks)
{
    return blocks == Sha256BlocksPortable ? "portable" : "accelerated";
}

// The step 37 is odd, so the bytes repeat only after 256 and neighbouring 64-byte blocks differ; a
// block skipped or hashed twice then changes the digest. Bytes 0, 1 and 7 are 11, 48 and 270 - 256
// = 14.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    return bytes;
}
}

TEST(Sha256, KnownDigestsWithOneHashReusedAfterEachFinal)
{
    struct Case {
        std::string message;
        size_t piece;   // fed in pieces of this size
        const char* digest;
    };
    const Case cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 56,   // 448 bits: the padding needs a block of its own
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         112, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(1000000, 'a'), 997, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (Sha256BlockFunction blocks : BlockFunctions()) {
        // One object serves all the cases, so Final must leave it ready for a new message;
        // leftover state would spoil the next digest.
        Sha256 hash(blocks);
        for (const Case& c : cases) {
            // An empty message skips the loop and reaches Final with no Update at all. With
            // 997-byte pieces a million bytes make 1003 full pieces and a last one of 9, and the
            // pieces straddle the 64-byte blocks.
            for (size_t at = 0; at < c.message.size(); at += c.piece)
                hash.Update(c.message.data() + at, std::min(c.piece, c.message.size() - at));
            EXPECT_EQ(ToHex(hash.Final()), c.digest) << NameOf(blocks) << ", " << c.message.size() << " bytes";
        }
    }
    EXPECT_EQ(ToHex(Sha256Of("abc", 3)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(Sha256Of(nullptr, 0)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Every length across the padding's edges (55, 56, 63, 64 bytes and on), cut anywhere into two
// updates. The chained digest was computed with another tool.
TEST(Sha256, EveryLengthUpTo300CutAnywhereGivesTheOneCallDigest)
{
    const std::string content = Pattern(300);
    for (Sha256BlockFunction blocks : BlockFunctions()) {
        // Takes in the 32-byte digest of each length from 0 to 300, which ties them all to one
        // constant. Without it, an error shared by the whole and the cut hashing would go unseen.
        Sha256 chain(blocks);
        for (size_t size = 0; size <= content.size(); ++size) {
            Sha256 whole(blocks);
            whole.Update(content.data(), size);
            const Sha256Digest expected = whole.Final();
            chain.Update(expected.data(), expected.size());
            for (size_t cut = 0; cut <= size; ++cut) {
                Sha256 halves(blocks);
                halves.Update(content.data(), cut);
                // An empty update with a null pointer between the halves must change nothing, even
                // with a partly filled block waiting.
                halves.Update(nullptr, 0);
                halves.Update(content.data() + cut, size - cut);
                ASSERT_EQ(ToHex(halves.Final()), ToHex(expected))
                    << NameOf(blocks) << ", " << size << " bytes cut at " << cut;
            }
        }
        EXPECT_EQ(ToHex(chain.Final()), "04fb0a96a55968fbda07295fecba14af486380896cc1d6946aa2da7478e5d0ba")
            << NameOf(blocks);
    }
}

TEST(Sha256Blocks, AcceleratedAgreesWithPortableOnRandomBlocks)
{
    const Sha256BlockFunction accelerated = Sha256BlocksAccelerated();
    if (!accelerated)
        GTEST_SKIP() << "this processor has no SHA extensions";
    // The fixed seed repeats the same rounds on each run, so a reported round can be reproduced.
    std::mt19937 random(20240611);
    // The extra byte leaves room for 40 blocks from offset 1, which end at byte 2561.
    std::vector<uint8_t> bytes(40 * 64 + 1);
    for (int round = 0; round < 300; ++round) {
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<uint8_t>(random()); });
        uint32_t portable[8];
        std::generate(std::begin(portable), std::end(portable), [&] { return static_cast<uint32_t>(random()); });
        uint32_t fast[8];
        // Both functions update the state in place, so each needs its own copy of the same
        // starting words.
        std::copy(std::begin(portable), std::end(portable), fast);
        const size_t count = random() % 41;
        const uint8_t* start = bytes.data() + round % 2;   // odd addresses too
        Sha256BlocksPortable(portable, start, count);
        accelerated(fast, start, count);
        ASSERT_TRUE(std::equal(std::begin(portable), std::end(portable), fast))
            << "round " << round << ", " << count << " blocks";
    }
}
