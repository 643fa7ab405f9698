// Any bytes as a stored baseline index: never a crash, and whatever is read back is written and read
// again to the same entries and lists. An index is trusted only when its check holds, which no edit
// of a checked index keeps.
#include "IndexFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace guard;

namespace {
void SameEntries(const BaselineIndex& a, const BaselineIndex& b)
{
    if (a.Count() != b.Count())
        std::abort();
    for (size_t i = 0; i < a.Count(); ++i) {
        const BaselineFile x = a.At(i), y = b.At(i);
        if (x.path != y.path || x.size != y.size || x.lastWrite != y.lastWrite || x.hash != y.hash || x.stored != y.stored ||
            x.directory != y.directory || x.link != y.link)
            std::abort();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    BaselineIndex index;
    std::optional<policy::RuleSet> rules;
    const IndexRead read = ReadIndexText(text, index, rules);
    if (read == IndexRead::Damaged)
        return 0;
    if ((read == IndexRead::Legacy) != !rules)
        std::abort();
    const policy::RuleSet lists = rules ? *rules : policy::RuleSet();
    const std::string again = IndexText(index, lists);
    BaselineIndex back;
    std::optional<policy::RuleSet> backRules;
    if (ReadIndexText(again, back, backRules) != IndexRead::Checked || backRules->lists != lists.lists)
        std::abort();
    SameEntries(index, back);
    // One byte changed anywhere in a checked index and it is no longer trusted as it was.
    std::string edited = again;
    const size_t at = size % edited.size();
    edited[at] = static_cast<char>(edited[at] ^ 0x01);
    if (ReadIndexText(edited, back, backRules) == IndexRead::Checked)
        std::abort();
    return 0;
}
