#include "KeywordStream.h"

namespace policy {

KeywordStream::KeywordStream(const KeywordSet& keywords)
    : m_set(keywords), m_slots(keywords.m_slotCount), m_rings(keywords.m_rings.size())
{
}

void KeywordStream::Reset()
{
    m_state = 0;
    m_offset = 0;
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
    if (m_match)
        return true;
    const uint8_t* const begin = static_cast<const uint8_t*>(data);
    const uint8_t* const end = begin + size;
    const uint8_t* const classOf = m_set.m_class.data();
    const uint32_t* const next = m_set.m_next.data();
    const uint32_t firstOutput = m_set.m_firstOutput;
    uint32_t state = m_state;
    for (const uint8_t* p = begin; p < end;) {
        state = next[state + classOf[*p++]];
        if (state >= firstOutput && PiecesEndAt(state, m_offset + static_cast<uint64_t>(p - begin))) {
            m_state = state;
            return true;
        }
    }
    m_state = state;
    m_offset += size;
    return false;
}

bool KeywordStream::PiecesEndAt(uint32_t state, uint64_t end)
{
    const uint32_t output = (state - m_set.m_firstOutput) / m_set.m_classCount;
    const KeywordSet::PieceEnd* use = m_set.m_uses.data() + m_set.m_outputBegin[output];
    const KeywordSet::PieceEnd* const last = m_set.m_uses.data() + m_set.m_outputBegin[output + 1];
    for (; use < last; ++use) {
        const uint64_t start = end - use->length;
        uint64_t chainStart = start;
        if (use->piece > 0 && !ChainBefore(use->firstRing + use->piece - 1, start, chainStart))
            continue;
        if (use->piece + 1 < use->pieces) {
            Push(use->firstRing + use->piece, end, chainStart);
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
