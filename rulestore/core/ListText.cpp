/*
 * Text is split into separate strings, and kept entries are found again through a hash table of
 * offsets into a buffer it does not own. A caller computes Hash once, asks Contains, then calls
 * Keep and puts the bytes at that offset. Slots store the full hash, so growing the table never
 * reads the buffer.
 */
#include "ListText.h"

#include <cstring>

std::vector<CString> SplitListLines(const CString& text)
{
    std::vector<CString> lines;
    ForEachListLine(text, [&](const char* bytes, size_t length) { lines.emplace_back(bytes, static_cast<int>(length)); });
    return lines;
}

// Setting bit 0x20 of every byte folds at least as much as the comparison does (upper-case
// ASCII letters become lower-case ones), so entries that compare equal always hash alike.
size_t KeptEntries::Hash(const char* bytes, size_t length)
{
    const uint64_t fold = 0x2020202020202020ull;
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ (word | fold)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    const size_t rest = length - i;
    if (rest) {
        uint64_t tail = 0;
        std::memcpy(&tail, bytes + i, rest);
        // With rest = 3 the shift is 40 and the mask 0xFFFFFF, so the five unused bytes stay zero.
        // rest = 0 would shift by 64, which is undefined.
        const uint64_t restMask = ~0ull >> (8 * (8 - rest));
        hash = (hash ^ (tail | (fold & restMask))) * 0xC4CEB9FE1A85EC53ull;
    }
    return static_cast<size_t>(hash ^ (hash >> 29));
}

bool KeptEntries::Contains(const char* bytes, size_t length, size_t hash) const
{
    if (m_slots.empty())
        return false;
    const size_t mask = m_slots.size() - 1;
    // The probe ends because at least half the slots are free. Length 0 marks a free one, so empty
    // entries must not be kept.
    for (size_t slot = hash & mask; m_slots[slot].length; slot = (slot + 1) & mask) {
        const Slot& kept = m_slots[slot];
        if (kept.hash == hash &&
            mbcs::CompareNoCase(m_buffer.data() + kept.offset, kept.length, bytes, length) == 0)
            return true;
    }
    return false;
}

void KeptEntries::Keep(size_t offset, size_t length, size_t hash)
{
    // In a table of 64 slots the 33rd entry triggers growth: 33 * 2 = 66.
    if ((m_count + 1) * 2 > m_slots.size())
        Grow();
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot].length)
        slot = (slot + 1) & mask;
    m_slots[slot] = Slot{hash, offset, length};
    ++m_count;
}

void KeptEntries::Reserve(size_t entries)
{
    size_t slots = 64;
    // 100 entries give 256 slots; the count stays a power of two because hash & mask relies on it.
    while (slots < entries * 2)
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
}

void KeptEntries::Grow() { Rehash(m_slots.empty() ? 64 : m_slots.size() * 2); }

void KeptEntries::Rehash(size_t slots)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(slots, Slot{0, 0, 0});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& kept : old) {
        if (!kept.length)
            continue;
        size_t slot = kept.hash & mask;
        while (m_slots[slot].length)
            slot = (slot + 1) & mask;
        m_slots[slot] = kept;
    }
}
