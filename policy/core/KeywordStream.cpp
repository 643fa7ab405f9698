#include "KeywordStream.h"

#include <algorithm>

namespace policy {

namespace {
// A block is cut into this many lanes that the automaton walks side by side: their table look-ups
// do not wait on each other, which is what bounds the speed of a single walk.
constexpr size_t kLanes = 4;
constexpr size_t kMinLane = 64;
// Relative ends of events fit 32 bits.
constexpr size_t kMaxBlock = size_t(1) << 30;
}

KeywordStream::KeywordStream(const KeywordSet& keywords)
    : m_set(keywords), m_slots(keywords.m_slotCount), m_rings(keywords.m_rings.size())
{
}

void KeywordStream::Reset()
{
    m_state = 0;
    m_offset = 0;
    m_liveUntil = 0;
    m_match.reset();
    // Rings of an older generation count as empty, so a new content costs nothing per keyword.
    if (++m_generation == 0) {
        for (Ring& ring : m_rings)
            ring.generation = 0;
        m_generation = 1;
    }
}

bool KeywordStream::Feed(const void* data, size_t size)
{
    const uint8_t* block = static_cast<const uint8_t*>(data);
    while (!m_match && size) {
        const size_t part = std::min(size, kMaxBlock);
        if (FeedBlock(block, part))
            return true;
        m_offset += part;
        block += part;
        size -= part;
    }
    return m_match.has_value();
}

// Most content holds no first piece of any keyword for long stretches, and there the later pieces
// cannot matter. So one fast walk notes only where first pieces end, and the full walk, which
// weighs every piece, runs only from such a place for as long as a chain may grow from it.
bool KeywordStream::FeedBlock(const uint8_t* block, size_t size)
{
    size_t at = 0;
    uint32_t state = m_state;
    if (WalkWhileLive(block, size, at, state))
        return true;
    if (at == size) {
        m_state = state;
        return false;
    }
    m_events.clear();
    const uint32_t endState = FindFirstPieces(block, at, size, state);
    for (const Event& event : m_events) {
        if (event.end <= at)
            continue;   // the full walk went past it
        at = event.end;
        state = event.state;
        if (PiecesEndAt(state, m_offset + at) || WalkWhileLive(block, size, at, state))
            return true;
    }
    m_state = endState;
    return false;
}

bool KeywordStream::WalkWhileLive(const uint8_t* block, size_t size, size_t& at, uint32_t& state)
{
    const uint8_t* const classOf = m_set.m_class.data();
    const uint32_t* const next = m_set.m_next.data();
    const uint32_t firstOutput = m_set.m_firstOutput;
    while (at < size && m_offset + at < m_liveUntil) {
        state = next[state + classOf[block[at++]]];
        if (state >= firstOutput && PiecesEndAt(state, m_offset + at))
            return true;
    }
    return false;
}

void KeywordStream::WalkOneLane(const uint8_t* block, size_t from, size_t to, uint32_t& state,
                                std::vector<Event>& events) const
{
    const uint8_t* const classOf = m_set.m_class.data();
    const uint32_t* const next = m_set.m_next.data();
    const uint32_t firstStarting = m_set.m_firstStarting;
    for (size_t i = from; i < to; ++i) {
        state = next[state + classOf[block[i]]];
        if (state >= firstStarting)
            events.push_back({static_cast<uint32_t>(i + 1), state});
    }
}

// Long stretches are cut into lanes walked side by side: their table look-ups do not wait on each
// other, which is what bounds the speed of a single walk. Lane 0 starts from the true state, the
// others from the root; a lane that started from the root agrees with the true walk once it has read
// as many bytes as the longest piece, and until then the walk of the lane before, carried on into
// it, stands in for it.
uint32_t KeywordStream::FindFirstPieces(const uint8_t* block, size_t from, size_t size, uint32_t state)
{
    const size_t lane = (size - from) / kLanes;
    const size_t catchUp = m_set.m_longestPiece;
    if (lane <= catchUp + kMinLane) {
        WalkOneLane(block, from, size, state, m_events);
        return state;
    }
    const uint8_t* const classOf = m_set.m_class.data();
    const uint32_t* const next = m_set.m_next.data();
    const uint32_t firstStarting = m_set.m_firstStarting;
    static_assert(kLanes == 4, "the walk below has four lanes");
    const uint8_t* const b0 = block + from;
    const uint8_t* const b1 = b0 + lane;
    const uint8_t* const b2 = b1 + lane;
    const uint8_t* const b3 = b2 + lane;
    for (std::vector<Event>& events : m_laneEvents)
        events.clear();
    uint32_t s0 = state, s1 = 0, s2 = 0, s3 = 0;
    for (size_t i = 0; i < lane; ++i) {
        s0 = next[s0 + classOf[b0[i]]];
        s1 = next[s1 + classOf[b1[i]]];
        s2 = next[s2 + classOf[b2[i]]];
        s3 = next[s3 + classOf[b3[i]]];
        if (std::max(std::max(s0, s1), std::max(s2, s3)) >= firstStarting) {
            const uint32_t states[kLanes] = {s0, s1, s2, s3};
            for (size_t j = 0; j < kLanes; ++j)
                if (states[j] >= firstStarting)
                    m_laneEvents[j].push_back({static_cast<uint32_t>(from + j * lane + i + 1), states[j]});
        }
    }
    uint32_t states[kLanes] = {s0, s1, s2, s3};
    WalkOneLane(block, from + kLanes * lane, size, states[kLanes - 1], m_laneEvents[kLanes - 1]);

    for (size_t j = 0; j < kLanes; ++j) {
        const size_t laneStart = from + j * lane;
        const size_t trustedAfter = j == 0 ? 0 : laneStart + catchUp;
        for (const Event& event : m_laneEvents[j])
            if (event.end > trustedAfter)
                m_events.push_back(event);
        if (j + 1 < kLanes) {
            uint32_t carried = states[j];
            WalkOneLane(block, laneStart + lane, laneStart + lane + catchUp, carried, m_events);
        }
    }
    return states[kLanes - 1];
}

bool KeywordStream::PiecesEndAt(uint32_t state, uint64_t end)
{
    const size_t output = (state - m_set.m_firstOutput) / m_set.m_classCount;
    const KeywordSet::Output& range = m_set.m_outputs[output];
    const KeywordSet::PieceEnd* const uses = m_set.m_uses.data();
    const uint64_t reach = m_set.m_maxGap + m_set.m_longestPiece;
    for (const KeywordSet::PieceEnd* use = uses + range.first; use < uses + range.later; ++use) {
        const uint64_t start = end - use->length;
        if (use->pieces == 1) {
            if (!m_match || use->keyword < m_match->keyword)
                m_match = KeywordMatch{use->keyword, start};
        } else {
            Push(use->firstRing, end, start);
            m_liveUntil = std::max(m_liveUntil, end + reach);
        }
    }
    if (end > m_liveUntil)
        return m_match.has_value();
    const KeywordSet::PieceEnd* const last = uses + m_set.m_outputs[output + 1].first;
    for (const KeywordSet::PieceEnd* use = uses + range.later; use < last; ++use) {
        const uint64_t start = end - use->length;
        uint64_t chainStart;
        if (!ChainBefore(use->firstRing + use->piece - 1, start, chainStart))
            continue;
        if (use->piece + 1 < use->pieces) {
            Push(use->firstRing + use->piece, end, chainStart);
            m_liveUntil = std::max(m_liveUntil, end + reach);
        } else if (!m_match || use->keyword < m_match->keyword) {
            m_match = KeywordMatch{use->keyword, chainStart};
        }
    }
    return m_match.has_value();
}

void KeywordStream::Push(uint32_t ringIndex, uint64_t end, uint64_t start)
{
    const KeywordSet::RingShape& shape = m_set.m_rings[ringIndex];
    Ring& ring = m_rings[ringIndex];
    if (ring.generation != m_generation) {
        ring.generation = m_generation;
        ring.count = 0;
        ring.newest = 0;
    }
    ring.newest = ring.count ? (ring.newest + 1) % shape.capacity : 0;
    if (ring.count < shape.capacity)
        ++ring.count;
    m_slots[shape.firstSlot + ring.newest] = {end, start};
}

bool KeywordStream::ChainBefore(uint32_t ringIndex, uint64_t at, uint64_t& start) const
{
    const KeywordSet::RingShape& shape = m_set.m_rings[ringIndex];
    const Ring& ring = m_rings[ringIndex];
    if (ring.generation != m_generation)
        return false;
    // At most capacity - 1 held ends lie after `at`, so the latest one at or before it is held.
    uint32_t slot = ring.newest;
    for (uint32_t seen = 0; seen < ring.count; ++seen) {
        const Slot& held = m_slots[shape.firstSlot + slot];
        if (held.end <= at) {
            if (at - held.end > m_set.m_maxGap)
                return false;
            start = held.start;
            return true;
        }
        slot = slot ? slot - 1 : shape.capacity - 1;
    }
    return false;
}

std::optional<KeywordMatch> FindKeyword(const KeywordSet& keywords, const void* data, size_t size)
{
    KeywordStream stream(keywords);
    stream.Feed(data, size);
    return stream.Match();
}

} // namespace policy
