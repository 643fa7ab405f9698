/*
 * Keeps the baseline as small fixed-size entries whose paths lie one after another in a single
 * string. Add appends in any order and Finish sorts by folded path; Find and Below are binary
 * searches, so they give right answers only after Finish. Serialize writes a header and one line
 * per entry, and Parse reads that text back through the same Add and Finish.
 */
#include "BaselineIndex.h"

#include "Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace guard {

namespace {
constexpr char kHeader[] = "qelFileMon baseline 1\n";

// Folded for ordering as policy::FoldCase folds.
int CompareFolded(std::string_view a, std::string_view b)
{
    return policy::CompareFolded(a, b);
}
}

void BaselineIndex::Add(const BaselineFile& file)
{
    // An entry holds its path's offset in 32 bits and its length in 16; a path that would not fit
    // is left out, so Count can be lower than the number of Add calls.
    if (file.path.size() > 0xFFFF || m_paths.size() + file.path.size() > 0xFFFFFFFFu)
        return;
    Entry entry{file.size, file.lastWrite, file.hash, static_cast<uint32_t>(m_paths.size()),
                static_cast<uint16_t>(file.path.size()),
                static_cast<uint8_t>((file.stored ? kStored : 0) | (file.directory ? kDirectory : 0) | (file.link ? kLink : 0))};
    m_paths += file.path;
    m_entries.push_back(entry);
}

void BaselineIndex::Finish()
{
    // Sorting moves only the entries. The path string keeps the order of the Add calls, so each
    // offset stays valid.
    auto before = [this](const Entry& a, const Entry& b) {
        return CompareFolded(std::string_view(m_paths).substr(a.pathOffset, a.pathLength),
                             std::string_view(m_paths).substr(b.pathOffset, b.pathLength)) < 0;
    };
    // Added in order (a baseline moved by a publish or an accept): nothing to sort.
    if (std::is_sorted(m_entries.begin(), m_entries.end(), before)) {
        m_entries.shrink_to_fit();
        m_paths.shrink_to_fit();
        return;
    }
    // Stable: entries of one path (only a damaged index has them) keep the order they were read in.
    std::stable_sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) {
        return CompareFolded(std::string_view(m_paths).substr(a.pathOffset, a.pathLength),
                             std::string_view(m_paths).substr(b.pathOffset, b.pathLength)) < 0;
    });
    m_entries.shrink_to_fit();
    m_paths.shrink_to_fit();
}

size_t BaselineIndex::Files() const
{
    // Files without stored bytes are counted too.
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& e) { return !(e.flags & (kDirectory | kLink)); }));
}

std::string_view BaselineIndex::PathOf(size_t index) const
{
    // The view points into m_paths, so a later Add can leave it dangling.
    const Entry& e = m_entries[index];
    return std::string_view(m_paths).substr(e.pathOffset, e.pathLength);
}

BaselineFile BaselineIndex::At(size_t index) const
{
    const Entry& e = m_entries[index];
    BaselineFile file;
    file.path = std::string(PathOf(index));
    file.size = e.size;
    file.lastWrite = e.lastWrite;
    file.hash = e.hash;
    file.stored = e.flags & kStored;
    file.directory = e.flags & kDirectory;
    file.link = e.flags & kLink;
    return file;
}

int BaselineIndex::Compare(size_t index, std::string_view path) const { return CompareFolded(PathOf(index), path); }

size_t BaselineIndex::Find(std::string_view path) const
{
    // The entry sought, if there is one, lies in [low, high); the search ends when that range is
    // empty.
    size_t low = 0, high = m_entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = Compare(middle, path);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return npos;
}

std::pair<size_t, size_t> BaselineIndex::Below(std::string_view folder) const
{
    // Everything below "d:\web" sorts after "d:\web\" and before "d:\web]" ('\' + 1).
    std::string from(folder);
    // A drive root such as "d:\" already ends in a backslash, and a second one would match nothing
    // below it. The folder's own entry, without the backslash, stays outside the range.
    if (from.empty() || from.back() != '\\')
        from += '\\';
    std::string to = from;
    to.back() = '\\' + 1;
    // Gives the first entry not before the key, or the entry count when there is none; a folder
    // with nothing below it so yields first equal to last.
    auto lower = [&](const std::string& key) {
        size_t low = 0, high = m_entries.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (Compare(middle, key) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    // The folder ends on a whole character, so the backslash after it is a separator in every path
    // that begins with the same bytes.
    return {lower(from), lower(to)};
}

size_t BaselineIndex::MemoryBytes() const { return m_entries.capacity() * sizeof(Entry) + m_paths.capacity(); }

std::string BaselineIndex::Serialize() const
{
    std::string text = kHeader;
    AppendEntries(text);
    return text;
}

void BaselineIndex::AppendEntries(std::string& text) const
{
    // 110 is the most a line takes besides its path: kind and space 2, hash 64, two numbers of up
    // to 20 digits with a space before each 42, then a space and the newline.
    text.reserve(text.size() + m_paths.size() + m_entries.size() * 110);
    // Written by hand: a baseline publish saves the whole index, and formatting each line through
    // the C library was most of its time.
    static constexpr char kDigits[] = "0123456789abcdef";
    char head[160];
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Folder wins over link and link over stored, so a folder added with stored set reads back
        // with it clear.
        const Entry& e = m_entries[i];
        char* at = head;
        *at++ = (e.flags & kDirectory) ? 'd' : (e.flags & kLink) ? 'l' : (e.flags & kStored) ? 's' : 'r';
        *at++ = ' ';
        for (uint8_t byte : e.hash) {
            *at++ = kDigits[byte >> 4];
            *at++ = kDigits[byte & 15];
        }
        for (uint64_t number : {e.size, e.lastWrite}) {
            *at++ = ' ';
            // At most 109 bytes of head are used, so to_chars has room for each number.
            at = std::to_chars(at, head + sizeof(head), number).ptr;
        }
        *at++ = ' ';
        text.append(head, at);
        text += PathOf(i);
        text += '\n';
    }
}

bool BaselineIndex::Parse(const std::string& text, BaselineIndex& index)
{
    // When false is returned, index may hold the entries read so far, unsorted; use it only after
    // true.
    index = BaselineIndex();
    if (text.compare(0, sizeof(kHeader) - 1, kHeader) != 0)
        return false;
    for (size_t at = sizeof(kHeader) - 1; at < text.size();) {
        // A last line without its newline counts as cut off and fails the whole text.
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // kind, hash, size, time, path
        if (line.size() < 2 + 64 + 1 || line[1] != ' ' || line[66] != ' ')
            return false;
        BaselineFile file;
        if (!DigestFromHex(line.substr(2, 64), file.hash))
            return false;
        char* cursor = nullptr;
        // The size begins at 67, after kind, space, 64 digits and space. A line that ends there
        // leaves the cursor on the terminator and is refused.
        file.size = std::strtoull(line.c_str() + 67, &cursor, 10);
        if (*cursor != ' ')
            return false;
        file.lastWrite = std::strtoull(cursor + 1, &cursor, 10);
        if (*cursor != ' ' || cursor[1] == '\0')
            return false;
        // The path is the rest of the line, so it may contain spaces.
        file.path = std::string(cursor + 1);
        // The kind 'r' leaves all three flags false, which also clears the default of stored.
        file.directory = line[0] == 'd';
        file.link = line[0] == 'l';
        file.stored = line[0] == 's';
        if (line[0] != 'd' && line[0] != 's' && line[0] != 'r' && line[0] != 'l')
            return false;
        index.Add(file);
    }
    index.Finish();
    return true;
}

} // namespace guard
