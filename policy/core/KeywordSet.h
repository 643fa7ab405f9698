// Keywords compiled once into one automaton (Aho-Corasick as a DFA over byte classes) that finds
// the pieces of every keyword in a single pass. Immutable, so threads share one.
#pragma once
#include "KeywordPieces.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace policy {

class KeywordSet {
public:
    explicit KeywordSet(std::vector<std::string> keywords = {}, size_t maxGap = kMaxKeywordGap);

    size_t Count() const { return m_keywords.size(); }
    const std::string& Keyword(size_t index) const { return m_keywords[index]; }
    size_t MaxGap() const { return m_maxGap; }
    // False when no keyword has a piece: no content can match.
    bool CanMatch() const { return !m_uses.empty(); }

private:
    friend class KeywordStream;

    // Piece `piece` of keyword `keyword`, `length` bytes long, ends where the automaton stands.
    struct PieceEnd {
        uint32_t keyword;
        uint32_t piece;
        uint32_t length;
        uint32_t pieces;   // how many the keyword has
        uint32_t firstRing;   // ring k holds the recent ends of the keyword's piece k
    };
    // Recent ends of one piece of one keyword: enough of them that the latest one at or before any
    // start of the next piece is still held.
    struct RingShape {
        uint32_t firstSlot;
        uint32_t capacity;
    };

    void Compile(const std::vector<std::vector<std::string>>& pieces);

    std::vector<std::string> m_keywords;
    size_t m_maxGap;
    std::array<uint8_t, 256> m_class{};
    uint32_t m_classCount = 1;
    // next[state + class] is the next state; states are premultiplied by the class count. Every
    // state from m_firstOutput on ends a piece; from m_firstStarting on, the first piece of a keyword.
    std::vector<uint32_t> m_next;
    uint32_t m_firstOutput = 0;
    uint32_t m_firstStarting = 0;
    // Per output state, where its pieces begin in m_uses: first pieces, then later ones, up to the
    // next state's. One more at the end.
    struct Output {
        uint32_t first;
        uint32_t later;
    };
    std::vector<Output> m_outputs;
    std::vector<PieceEnd> m_uses;
    uint32_t m_longestPiece = 0;
    std::vector<RingShape> m_rings;
    uint32_t m_slotCount = 0;
};

} // namespace policy
