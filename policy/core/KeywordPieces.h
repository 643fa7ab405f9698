// Keywords as the matchers see them. A keyword is split at '*' into literal pieces; empty pieces
// add nothing, so "*abc*" is "abc" and "a**b" is "a*b". The pieces must occur in the content in
// order, without overlapping, with at most the gap (kMaxKeywordGap bytes) between the end of one
// and the start of the next. Content is bytes of unknown encoding: ASCII letters match without
// regard to case, every other byte exactly. A keyword with no piece matches nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace policy {

// Enough for a keyword to span a few lines however a script is laid out, and small enough that
// no keyword matches by chance across a whole file.
inline constexpr size_t kMaxKeywordGap = 4096;

struct KeywordMatch {
    size_t keyword;    // index in the list of keywords
    uint64_t offset;   // offset in the content of the first byte of the match's first piece
};

// The pieces of a keyword, with ASCII letters lowered byte by byte.
std::vector<std::string> KeywordPieces(std::string_view keyword);

inline unsigned char FoldByte(unsigned char b) { return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b; }

} // namespace policy
