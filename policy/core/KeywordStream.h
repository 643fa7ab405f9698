// Feeds content through a KeywordSet block by block, with memory bounded whatever the size of the
// content; matches that span blocks are found. One per thread, reused from file to file.
//
// When several matches are possible, the one reported is the one whose last piece ends first; among
// keywords that end there, the lowest index; its offset is the latest start of a first piece from
// which the keyword ends there (the shortest such match).
#pragma once
#include "KeywordSet.h"

#include <optional>

namespace policy {

class KeywordStream {
public:
    explicit KeywordStream(const KeywordSet& keywords);

    // Starts a new content.
    void Reset();
    // True once a keyword has matched; feeding more does nothing then.
    bool Feed(const void* data, size_t size);
    const std::optional<KeywordMatch>& Match() const { return m_match; }

private:
    struct Slot {
        uint64_t end;
        uint64_t start;   // where the chain of pieces ending here began
    };
    struct Ring {
        uint32_t generation = 0;   // stale rings are empty
        uint32_t count = 0;
        uint32_t newest = 0;
    };

    bool PiecesEndAt(uint32_t state, uint64_t end);
    void Push(uint32_t ring, uint64_t end, uint64_t start);
    // The start of the chain through the latest end at or before `at`, when within the gap.
    bool ChainBefore(uint32_t ring, uint64_t at, uint64_t& start) const;

    const KeywordSet& m_set;
    uint32_t m_state = 0;
    uint64_t m_offset = 0;
    std::optional<KeywordMatch> m_match;
    std::vector<Slot> m_slots;
    std::vector<Ring> m_rings;
    uint32_t m_generation = 1;
};

// The whole content at once.
std::optional<KeywordMatch> FindKeyword(const KeywordSet& keywords, const void* data, size_t size);

} // namespace policy
