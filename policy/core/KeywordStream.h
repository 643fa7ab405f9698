// Feeds content through a KeywordSet block by block, with memory bounded whatever the size of the
// content; matches that span blocks are found. One per thread, reused from file to file.
//
// When several matches are possible, the one reported is the one whose last piece ends first; among
// keywords that end there, the lowest index; its offset is the latest start of a first piece from
// which the keyword ends there (the shortest such match).
#pragma once
#include "KeywordSet.h"

#include <array>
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

    // Where the automaton stood on a piece's end, relative to the block.
    struct Event {
        uint32_t end;
        uint32_t state;
    };

    bool FeedBlock(const uint8_t* block, size_t size);
    // Walks on from `at`, every piece taken into account, while a chain may still grow.
    bool WalkWhileLive(const uint8_t* block, size_t size, size_t& at, uint32_t& state);
    // Walks block[from, size) from the state, noting in m_events where first pieces end; returns
    // the state at the end.
    uint32_t FindFirstPieces(const uint8_t* block, size_t from, size_t size, uint32_t state);
    void WalkOneLane(const uint8_t* block, size_t from, size_t to, uint32_t& state, std::vector<Event>& events) const;
    bool PiecesEndAt(uint32_t state, uint64_t end);
    void Push(uint32_t ring, uint64_t end, uint64_t start);
    // The start of the chain through the latest end at or before `at`, when within the gap.
    bool ChainBefore(uint32_t ring, uint64_t at, uint64_t& start) const;

    const KeywordSet& m_set;
    uint32_t m_state = 0;
    uint64_t m_offset = 0;
    std::optional<KeywordMatch> m_match;
    // No later piece ending past this offset can grow a chain: no first piece ended recently enough.
    uint64_t m_liveUntil = 0;
    std::vector<Slot> m_slots;
    std::vector<Ring> m_rings;
    uint32_t m_generation = 1;
    // Where first pieces end in the current block, in order; their memory is kept from block to block.
    std::vector<Event> m_events;
    std::array<std::vector<Event>, 4> m_laneEvents;
};

// The whole content at once.
std::optional<KeywordMatch> FindKeyword(const KeywordSet& keywords, const void* data, size_t size);

} // namespace policy
