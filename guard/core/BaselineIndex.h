// What every protected file should be: its path, size, last write time and content hash, and
// whether its bytes are kept in the store (else the guard can only report its changes). Built once
// when the service starts, sorted by path (ASCII case ignored), then only read.
#pragma once
#include "Digest.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace guard {

struct BaselineFile {
    std::string path;          // drive form, as the file system names it
    uint64_t size = 0;
    uint64_t lastWrite = 0;    // FILETIME
    Digest hash{};
    bool stored = true;        // false: protected by detection only
    bool directory = false;    // a folder that stood when the baseline was taken
    bool link = false;         // a link that stood then: left as it is, never followed
};

class BaselineIndex {
public:
    // Taking the baseline: add in any order, then Finish.
    void Add(const BaselineFile& file);
    void Finish();

    size_t Files() const;      // files, folders and links not counted
    size_t Count() const { return m_entries.size(); }
    BaselineFile At(size_t index) const;

    // Index of the entry of exactly this path (ASCII case ignored), or npos.
    size_t Find(std::string_view path) const;
    // The entries that lie below a folder, as [first, last).
    std::pair<size_t, size_t> Below(std::string_view folder) const;

    bool IsStored(size_t index) const { return m_entries[index].flags & kStored; }
    bool IsDirectory(size_t index) const { return m_entries[index].flags & kDirectory; }
    bool IsLink(size_t index) const { return m_entries[index].flags & kLink; }
    const Digest& HashOf(size_t index) const { return m_entries[index].hash; }
    std::string_view PathOf(size_t index) const;

    // Bytes held per entry, arena included: the index's memory.
    size_t MemoryBytes() const;

    // One line per entry; Parse gives false for text that is not such an index.
    std::string Serialize() const;
    // Those lines without the header, at the end of text.
    void AppendEntries(std::string& text) const;
    static bool Parse(const std::string& text, BaselineIndex& index);

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    enum : uint8_t { kStored = 1, kDirectory = 2, kLink = 4 };
    struct Entry {
        uint64_t size;
        uint64_t lastWrite;
        Digest hash;
        uint32_t pathOffset;
        uint16_t pathLength;
        uint8_t flags;
    };
    // Compares a stored path with another, ASCII case ignored, character by character.
    int Compare(size_t index, std::string_view path) const;

    std::vector<Entry> m_entries;
    std::string m_paths;   // every path, one after another
};

} // namespace guard
