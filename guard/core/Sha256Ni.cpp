// The block function with the x86 SHA extensions. Only the functions below are compiled for them,
// so the program still starts on a processor without them: CPUID decides at run time.
#include "Sha256Blocks.h"

#if defined(__x86_64__)
#include "Sha256Constants.h"

#include <cpuid.h>
#include <immintrin.h>

#define SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace guard {
namespace {

// Four message words, the first in the lowest lane.
SHA_TARGET __m128i LoadWords(const uint8_t* bytes)
{
    const __m128i bigEndian = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), bigEndian);
}

// Words t..t+3 of the schedule from the four groups before them: w[t-16..t-13] up to w[t-4..t-1].
SHA_TARGET __m128i NextWords(__m128i before16, __m128i before12, __m128i before8, __m128i before4)
{
    const __m128i withSigma0 = _mm_sha256msg1_epu32(before16, before12);
    const __m128i before7 = _mm_alignr_epi8(before4, before8, 4);
    return _mm_sha256msg2_epu32(_mm_add_epi32(withSigma0, before7), before4);
}

// Rounds 4 * group .. 4 * group + 3. Two rounds later C,D,G,H are the A,B,E,F of before, so the
// two registers take turns holding the newer A,B,E,F.
SHA_TARGET void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int group)
{
    const __m128i constants = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256Rounds + 4 * group));
    const __m128i wordsPlusConstants = _mm_add_epi32(words, constants);
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wordsPlusConstants);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_unpackhi_epi64(wordsPlusConstants, wordsPlusConstants));
}

SHA_TARGET void Sha256BlocksNi(uint32_t state[8], const uint8_t* blocks, size_t count)
{
    // The instructions want A,B,E,F in one register and C,D,G,H in the other, A and C highest.
    auto lane = [](uint32_t value) { return static_cast<int>(value); };
    __m128i abef = _mm_set_epi32(lane(state[0]), lane(state[1]), lane(state[4]), lane(state[5]));
    __m128i cdgh = _mm_set_epi32(lane(state[2]), lane(state[3]), lane(state[6]), lane(state[7]));

    for (; count; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w0 = LoadWords(blocks);
        __m128i w1 = LoadWords(blocks + 16);
        __m128i w2 = LoadWords(blocks + 32);
        __m128i w3 = LoadWords(blocks + 48);
        FourRounds(abef, cdgh, w0, 0);
        FourRounds(abef, cdgh, w1, 1);
        FourRounds(abef, cdgh, w2, 2);
        FourRounds(abef, cdgh, w3, 3);
        for (int group = 4; group < 16; group += 4) {
            w0 = NextWords(w0, w1, w2, w3);
            FourRounds(abef, cdgh, w0, group);
            w1 = NextWords(w1, w2, w3, w0);
            FourRounds(abef, cdgh, w1, group + 1);
            w2 = NextWords(w2, w3, w0, w1);
            FourRounds(abef, cdgh, w2, group + 2);
            w3 = NextWords(w3, w0, w1, w2);
            FourRounds(abef, cdgh, w3, group + 3);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    auto word = [](int value) { return static_cast<uint32_t>(value); };
    state[0] = word(_mm_extract_epi32(abef, 3));
    state[1] = word(_mm_extract_epi32(abef, 2));
    state[2] = word(_mm_extract_epi32(cdgh, 3));
    state[3] = word(_mm_extract_epi32(cdgh, 2));
    state[4] = word(_mm_extract_epi32(abef, 1));
    state[5] = word(_mm_extract_epi32(abef, 0));
    state[6] = word(_mm_extract_epi32(cdgh, 1));
    state[7] = word(_mm_extract_epi32(cdgh, 0));
}

bool HasShaExtensions()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3 = ecx & (1u << 9);
    const bool sse41 = ecx & (1u << 19);
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool sha = ebx & (1u << 29);
    return sha && ssse3 && sse41;
}
}

Sha256BlockFunction Sha256BlocksAccelerated()
{
    static const bool available = HasShaExtensions();
    return available ? Sha256BlocksNi : nullptr;
}

} // namespace guard

#else

guard::Sha256BlockFunction guard::Sha256BlocksAccelerated() { return nullptr; }

#endif
