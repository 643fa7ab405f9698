// Sixteen bytes at a time over a literal, for the checks asked of every one: the places where a word
// they look for may start, found with SSE2 (which every x86-64 has) before any byte is compared.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace policy::detector {

#if defined(__SSE2__)
// A text of 4 to 15 bytes in one register, the rest zero: loads that overlap, none past the text's end.
inline __m128i LoadShort(const char* p, size_t n) {
    uint64_t low = 0, high = 0;
    if (n >= 8) {
        std::memcpy(&low, p, 8);
        if (n > 8) {
            std::memcpy(&high, p + n - 8, 8);
            high >>= 8 * (16 - n);
        }
    } else {
        uint32_t head = 0, tail = 0;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        low = head | static_cast<uint64_t>(tail) << 8 * (n - 4);
    }
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// The places that may start a word in the block of the text at i (of sixteen bytes or more), as bits
// from `block`. A block answers for the places whose following kAhead bytes it holds too, its first
// 16 - kAhead; the last one ends at the text's end.
template <size_t kAhead, typename Starts>
unsigned StartsInBlock(std::string_view text, size_t i, size_t& block, Starts starts) {
    block = i + 16 <= text.size() ? i : text.size() - 16;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + block));
    const unsigned mask = static_cast<unsigned>(starts(x, _mm_srli_si128(x, kAhead))) & ((1u << (16 - kAhead)) - 1);
    return mask >> (i - block) << (i - block);
}

// From the block at i on, whose places are `mask` from `block`: apart, so that the scan of the many
// texts that hold none needs no registers saved.
template <size_t kAhead, size_t kShortest, typename Starts, typename Found>
[[gnu::noinline]] bool VisitStarts(std::string_view text, size_t i, size_t block, unsigned mask, Starts starts,
                                   Found found) {
    const size_t last = text.size() - kShortest;
    for (;;) {
        for (; mask; mask &= mask - 1) {
            const size_t at = block + static_cast<size_t>(__builtin_ctz(mask));
            if (at > last)
                return false;
            if (found(text, at))
                return true;
        }
        i += 16 - kAhead;
        if (i > last)
            return false;
        mask = StartsInBlock<kAhead>(text, i, block, starts);
    }
}

// Calls found(text, i), in order, at each place i where a word of kShortest bytes or more may start,
// until it returns true (and then returns true). starts(x, y) gives a bit for each of the sixteen bytes
// of x that may start one; y holds the bytes kAhead further on (zero past the text).
template <size_t kAhead, size_t kShortest, typename Starts, typename Found>
bool ForEachStart(std::string_view text, Starts starts, Found found) {
    static_assert(kAhead > 0 && kAhead < kShortest, "the last block holds the bytes ahead of its last place");
    static_assert(kShortest >= 4, "LoadShort() reads four bytes or more");
    const size_t n = text.size();
    if (n < kShortest)
        return false;
    const size_t last = n - kShortest;
    if (n < 16) {
        const __m128i x = LoadShort(text.data(), n);
        const unsigned mask = static_cast<unsigned>(starts(x, _mm_srli_si128(x, kAhead))) & ((2u << last) - 1);
        return mask && VisitStarts<kAhead, kShortest>(text, 0, 0, mask, starts, found);
    }
    size_t i = 0;
    for (; i + 16 + kAhead <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + kAhead));
        // From a place found on, a block at a time as below: the places past its first 16 - kAhead come again.
        if (const unsigned mask = static_cast<unsigned>(starts(x, ahead)))
            return VisitStarts<kAhead, kShortest>(text, i, i, mask & ((1u << (16 - kAhead)) - 1), starts, found);
    }
    // The rest, fewer than 16 + kAhead bytes.
    for (; i <= last; i += 16 - kAhead) {
        size_t block = 0;
        if (const unsigned mask = StartsInBlock<kAhead>(text, i, block, starts))
            return VisitStarts<kAhead, kShortest>(text, i, block, mask, starts, found);
    }
    return false;
}

inline __m128i BytesEqual(__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }
// Equal to a lower-case letter in either case (and a few other bytes, which the comparison after rules out).
inline __m128i LetterEqual(__m128i x, char lower) { return _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8(lower)); }
#endif

} // namespace policy::detector
