/*
 * Turns a baseline index and the rule lists it was made under into text, and back. The text is a
 * header, one line per rule entry, the index's entries and a last line holding the SHA-256 of
 * everything before it. Reading verifies that hash before it parses anything, and an index with
 * the legacy header, which has no such line, is judged by parsing alone.
 */
#include "IndexFile.h"

#include <cstdlib>

namespace guard {

namespace {
constexpr char kHeader[] = "qelFileMon baseline 2\n";
constexpr char kRule[] = "rule ";
constexpr char kCheck[] = "check ";
constexpr size_t kHexLength = 64;

bool StartsWith(const std::string& text, size_t at, const char* prefix)
{
    // A text that ends inside the prefix compares unequal, but compare throws when at lies past
    // the end, so callers keep it within the text.
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Where the check line of a current index begins when it holds; npos otherwise.
size_t CheckAt(const std::string& text)
{
    if (!StartsWith(text, 0, kHeader))
        return std::string::npos;
    // The check line is the last one, whole.
    const size_t checkLength = sizeof(kCheck) - 1 + kHexLength + 1;
    // The check line is 6 + 64 + 1 = 71 bytes. Requiring the header's length as well keeps the
    // subtraction below from wrapping and text[checkAt - 1] inside the text.
    if (text.size() < sizeof(kHeader) - 1 + checkLength || text.back() != '\n')
        return std::string::npos;
    const size_t checkAt = text.size() - checkLength;
    Digest check{};
    if (!StartsWith(text, checkAt, kCheck) || text[checkAt - 1] != '\n' ||
        !DigestFromHex(text.substr(checkAt + sizeof(kCheck) - 1, kHexLength), check) || check != Sha256Of(text.data(), checkAt))
        return std::string::npos;
    return checkAt;
}
}

std::string IndexText(const BaselineIndex& index, const policy::RuleSet& rules)
{
    std::string text;
    WriteIndexText(index, rules, text);
    return text;
}

void WriteIndexText(const BaselineIndex& index, const policy::RuleSet& rules, std::string& text)
{
    text = kHeader;
    // An entry with a line break would be read back as two lines, so it is left out.
    for (size_t list = 0; list < rules.lists.size(); ++list)
        for (const std::string& entry : rules.lists[list])
            if (entry.find('\n') == std::string::npos)
                text += kRule + std::to_string(list) + " " + entry + "\n";
    // The entries as BaselineIndex writes them, without its own header.
    index.AppendEntries(text);
    // Must come last, as the hash covers all the text written so far.
    text += kCheck + ToHex(Sha256Of(text.data(), text.size())) + "\n";
}

IndexRead ReadIndexText(const std::string& text, BaselineIndex& index, std::optional<policy::RuleSet>& rules)
{
    index = BaselineIndex();
    rules.reset();
    if (StartsWith(text, 0, kLegacyIndexHeader))
        return BaselineIndex::Parse(text, index) ? IndexRead::Legacy : IndexRead::Damaged;
    const size_t checkAt = CheckAt(text);
    if (checkAt == std::string::npos)
        return IndexRead::Damaged;
    policy::RuleSet lists;
    size_t at = sizeof(kHeader) - 1;
    // The byte before checkAt is a line break, so the search for a line's end never runs into the
    // check line.
    while (at < checkAt && StartsWith(text, at, kRule)) {
        const size_t end = text.find('\n', at);
        char* cursor = nullptr;
        const unsigned long list = std::strtoul(text.c_str() + at + sizeof(kRule) - 1, &cursor, 10);
        // Refuses a list number out of range before it is used as an index, and a line without
        // digits, where strtoul leaves the cursor at its start.
        if (list >= lists.lists.size() || *cursor != ' ' || cursor == text.c_str() + at + sizeof(kRule) - 1)
            return IndexRead::Damaged;
        const size_t entryAt = static_cast<size_t>(cursor + 1 - text.c_str());
        lists.lists[list].push_back(text.substr(entryAt, end - entryAt));
        at = end + 1;
    }
    // Parse expects the legacy header, so it is put in front of the bare entries.
    if (!BaselineIndex::Parse(kLegacyIndexHeader + text.substr(at, checkAt - at), index))
        return IndexRead::Damaged;
    // Set only on full success; after a legacy or damaged read the caller finds rules empty.
    rules = std::move(lists);
    return IndexRead::Checked;
}

bool IndexWhole(const std::string& text)
{
    if (StartsWith(text, 0, kLegacyIndexHeader)) {
        BaselineIndex index;
        return BaselineIndex::Parse(text, index);
    }
    // The entries are not parsed here, only the hash is checked.
    return CheckAt(text) != std::string::npos;
}

} // namespace guard
