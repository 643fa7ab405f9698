// A table keyed by names, for the analysis's variables, functions and name sets: open addressing over
// an index of entry numbers, the entries themselves in blocks that never move (an entry's reference
// stays good while others are added, as in a node-based map), and kept with their buffers from file to
// file, so that a file's variables cost no allocation once an earlier file made room for them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace policy::detector {

// A name's bytes eight at a time: names are short, and std::hash's is a call that takes them byte by byte.
inline uint64_t HashName(std::string_view name) {
    const auto load = [](const char* p, size_t n) {
        uint64_t w = 0;
        std::memcpy(&w, p, n);
        return w;
    };
    const char* p = name.data();
    size_t n = name.size();
    uint64_t h = n * 0x9E3779B97F4A7C15ull;
    const auto mix = [&h](uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    if (n > 16) {
        for (; n > 8; p += 8, n -= 8)
            mix(load(p, 8));
        mix(load(p + n - 8, 8));   // the last eight, overlapping what came before
    } else if (n >= 8) {   // most names of a member or an item: the same words, without the loop
        if (n > 8)
            mix(load(p, 8));
        mix(load(p + n - 8, 8));
    } else if (n >= 4) {
        mix(load(p, 4) | load(p + n - 4, 4) << 32);
    } else if (n > 0) {
        mix(static_cast<uint8_t>(p[0]) | static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8 |
            static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << 16);
    }
    return h;
}

// A name with its hash, for a name asked of more than one table (a variable and the names assigned).
struct HashedName {
    explicit HashedName(std::string_view name) : text(name), hash(HashName(name)) {}
    std::string_view text;
    uint64_t hash;
};

// Whether a name kept in a table is `key`: the short names that dominate are compared a word at a time,
// without a call to memcmp.
inline bool SameName(const std::string& kept, std::string_view key) {
    const size_t n = key.size();
    if (kept.size() != n)
        return false;
    const char* a = kept.data();
    const char* b = key.data();
    const auto load = [](const char* p, size_t size) {
        uint64_t w = 0;
        std::memcpy(&w, p, size);
        return w;
    };
    if (n >= 8 && n <= 16)
        return load(a, 8) == load(b, 8) && load(a + n - 8, 8) == load(b + n - 8, 8);
    if (n >= 4 && n < 8)
        return load(a, 4) == load(b, 4) && load(a + n - 4, 4) == load(b + n - 4, 4);
    if (n < 4)   // the first, middle and last bytes are all of them
        return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
    return std::memcmp(a, b, n) == 0;
}

// What clear() does to an entry it keeps: drops its value. A type whose light values can wait to be
// written over (every entry's value is assigned when the entry is used again) gives an overload of its own.
template <class T>
void DropKept(T& value) {
    value = T{};
}

template <class T>
class NameTable {
public:
    struct Entry {
        std::string first;
        T second{};
    };
    using iterator = Entry*;

    NameTable() = default;
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    iterator end() const { return nullptr; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t count(std::string_view key) const { return count(HashedName(key)); }
    // Asked at every read of a variable: inline, so that a probe costs no call.
    [[gnu::always_inline]] size_t count(const HashedName& key) const { return Find(key.text, key.hash).entry != kNone ? 1 : 0; }
    iterator find(std::string_view key) { return find(HashedName(key)); }
    [[gnu::always_inline]] iterator find(const HashedName& key) {
        const uint32_t at = Find(key.text, key.hash).entry;
        return at == kNone ? nullptr : &At(at);
    }
    const Entry* find(std::string_view key) const { return const_cast<NameTable*>(this)->find(key); }

    // Added with `value` unless the key is there; the entry either way, and whether it was added.
    template <class V>
    std::pair<iterator, bool> try_emplace(std::string_view key, V&& value) {
        return try_emplace(HashedName(key), std::forward<V>(value));
    }
    template <class V>
    [[gnu::always_inline]] std::pair<iterator, bool> try_emplace(const HashedName& key, V&& value) {
        const Probe found = Find(key.text, key.hash);
        if (found.entry != kNone)
            return {&At(found.entry), false};
        Entry& e = Add(key.text, key.hash, found.slot);
        e.second = std::forward<V>(value);
        return {&e, true};
    }
    [[gnu::always_inline]] std::pair<iterator, bool> insert(const HashedName& key) { return try_emplace(key, T{}); }
    template <class V>
    std::pair<iterator, bool> emplace(std::string_view key, V&& value) { return try_emplace(key, std::forward<V>(value)); }
    std::pair<iterator, bool> insert(std::string_view key) { return try_emplace(key, T{}); }
    template <class V>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, V&& value) {
        auto placed = try_emplace(key, T{});
        placed.first->second = std::forward<V>(value);
        return placed;
    }
    T& operator[](std::string_view key) { return try_emplace(key, T{}).first->second; }
    size_t erase(std::string_view key) {
        const uint64_t hash = HashName(key);
        const uint32_t i = Find(key, hash).entry;
        if (i == kNone)
            return 0;
        // Linear probing without tombstones: the entries after the hole that may sit in it move back.
        size_t hole = Slot(hash, i);
        for (size_t j = (hole + 1) & m_mask; m_index[j] != kEmpty; j = (j + 1) & m_mask) {
            const size_t home = m_hashes[EntryOf(m_index[j])] & m_mask;
            const bool stays = hole < j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!stays) {
                m_index[hole] = m_index[j];
                hole = j;
            }
        }
        m_index[hole] = kEmpty;
        At(i).second = T{};
        m_live[i] = false;
        m_free.push_back(i);
        --m_size;
        return 1;
    }

    // Emptied for the next file: the entries stay made, their values dropped; a table grown large by one
    // file is let go whole, so that what one file made stays no longer than the file.
    void clear() {
        m_free.clear();
        if (m_blocks.size() > kKeptBlocks) {
            m_blocks.clear();
            m_hashes.clear();
            m_live.clear();
            m_index.clear();
            m_mask = 0;
            m_count = m_size = 0;
            return;
        }
        const bool allLive = m_size == m_count;   // nothing erased
        for (uint32_t i = 0; i < m_count; i += kBlock) {
            Entry* block = m_blocks[i >> kBlockBits].get();
            const uint32_t n = std::min(kBlock, m_count - i);
            for (uint32_t j = 0; j < n; ++j) {
                if (!allLive && !m_live[i + j])
                    continue;
                m_index[Slot(m_hashes[i + j], i + j)] = kEmpty;
                DropKept(block[j].second);
                if (block[j].first.capacity() > kKeptName)
                    std::string().swap(block[j].first);
            }
        }
        m_count = m_size = 0;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // An index slot: the high half of the entry's hash, then its number plus one (0: an empty slot), so
    // that a probe turns away a different name without reading its entry.
    static constexpr uint64_t kEmpty = 0;
    static uint64_t SlotOf(uint64_t hash, uint32_t i) { return (hash & ~0xFFFFFFFFull) | (uint64_t{i} + 1); }
    static uint32_t EntryOf(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }
    static constexpr uint32_t kBlockBits = 8;
    static constexpr uint32_t kBlock = 1u << kBlockBits;
    static constexpr size_t kKeptBlocks = 16;   // 4,096 entries
    static constexpr size_t kKeptName = 256;

    Entry& At(uint32_t i) const { return m_blocks[i >> kBlockBits][i & (kBlock - 1)]; }

    // The key's entry (kNone for none) and, when it has none, the empty slot where its probe ended.
    struct Probe {
        uint32_t entry;
        size_t slot;
    };
    [[gnu::always_inline]] Probe Find(std::string_view key, uint64_t hash) const {
        if (m_index.empty())
            return {kNone, 0};
        // A slot whose tag matches holds this name but once in four billion times: its name is compared
        // without the entry's full hash.
        const uint64_t tag = hash & ~0xFFFFFFFFull;
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const uint64_t at = m_index[slot];
            if (at == kEmpty)
                return {kNone, slot};
            if ((at & ~0xFFFFFFFFull) == tag && SameName(At(EntryOf(at)).first, key))
                return {EntryOf(at), slot};
        }
    }
    // The slot that holds entry i.
    size_t Slot(uint64_t hash, uint32_t i) const {
        size_t slot = hash & m_mask;
        while (m_index[slot] != SlotOf(hash, i))
            slot = (slot + 1) & m_mask;
        return slot;
    }
    // `slot`: the empty slot where the key's probe ended, kept unless the index grows.
    Entry& Add(std::string_view key, uint64_t hash, size_t slot) {
        if ((m_size + 1) * 2 > m_index.size()) {
            Grow();
            slot = hash & m_mask;
            while (m_index[slot] != kEmpty)
                slot = (slot + 1) & m_mask;
        }
        uint32_t i;
        if (!m_free.empty()) {
            i = m_free.back();
            m_free.pop_back();
        } else {
            i = m_count++;
            if (i >= m_blocks.size() * kBlock) {
                m_blocks.push_back(std::make_unique<Entry[]>(kBlock));
                m_hashes.resize(m_blocks.size() * kBlock);
                m_live.resize(m_blocks.size() * kBlock);
            }
        }
        ++m_size;
        m_hashes[i] = hash;
        m_live[i] = true;
        Entry& e = At(i);
        // Appended to the emptied name, not assigned: a kept name has the room, and append asks less.
        e.first.clear();
        e.first.append(key.data(), key.size());
        m_index[slot] = SlotOf(hash, i);
        return e;
    }
    void Grow() {
        const size_t size = m_index.empty() ? 64 : m_index.size() * 2;
        m_index.assign(size, kEmpty);
        m_mask = size - 1;
        for (uint32_t i = 0; i < m_count; ++i) {
            if (!m_live[i])
                continue;
            size_t slot = m_hashes[i] & m_mask;
            while (m_index[slot] != kEmpty)
                slot = (slot + 1) & m_mask;
            m_index[slot] = SlotOf(m_hashes[i], i);
        }
    }

    std::vector<std::unique_ptr<Entry[]>> m_blocks;
    std::vector<uint64_t> m_hashes;   // by entry
    std::vector<bool> m_live;         // by entry: not erased
    std::vector<uint32_t> m_free;     // erased entries, made again first
    std::vector<uint64_t> m_index;    // SlotOf() entries by slot
    size_t m_mask = 0;
    uint32_t m_count = 0;   // entries made since the last clear()
    size_t m_size = 0;      // of which not erased
};

// A set of names: the table with nothing beside each name.
struct NoValue {};
using NameSetTable = NameTable<NoValue>;

} // namespace policy::detector
