// Any bytes as an editor's list text: normalising, checking and encoding must never crash, and
// what is saved must load back as exactly the entries a plain reading of the text keeps: trimmed
// lines that fit their record, each first one of its kind (ASCII case ignored), in order.
#include "FuzzDrives.h"
#include "ListText.h"
#include "Mbcs.h"
#include "RuleListCodec.h"
#include "RuleRecord.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
bool SameEntry(const std::string& a, const std::string& b)
{
    return mbcs::CompareNoCase(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The entries a save keeps, found the slow and obvious way.
std::vector<std::string> ExpectedEntries(const CString& text, size_t maxLength)
{
    std::vector<std::string> kept;
    ForEachListLine(text, [&](const char* line, size_t length) {
        if (length > maxLength)
            return;
        std::string entry(line, length);
        for (const std::string& earlier : kept)
            if (SameEntry(earlier, entry))
                return;
        kept.push_back(entry);
    });
    return kept;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int width = (data[0] & 0x80) ? 32 : 200;
    const bool devices = data[0] & 1;
    const CString text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    CheckMonitoredDirectories(text, (data[0] & 2) ? "C:\\" : "d:\\");

    std::string content = EncodeRuleList(text, width, devices ? &FuzzDrives() : nullptr);
    if (content != kEmptyRuleFile && content.size() % static_cast<size_t>(width) != 0)
        std::abort();

    std::vector<std::string> loaded;
    ForEachListLine(DecodeRuleList(content, width, nullptr), [&](const char* line, size_t length) {
        loaded.emplace_back(line, length);
    });
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (loaded[i].size() > static_cast<size_t>(MaxEntryLength(width)))
            std::abort();
        for (size_t j = 0; j < i; ++j)
            if (SameEntry(loaded[i], loaded[j]))
                std::abort();
    }
    // Device names change the entries; without them every kept entry comes back as it was typed.
    if (!devices && loaded != ExpectedEntries(text, static_cast<size_t>(MaxEntryLength(width))))
        std::abort();

    CString copy(text);
    copy.Replace("d:\\", "\\Device\\HarddiskVolume2\\");
    copy.MakeLower();
    copy.Remove('*');
    copy.Trim();
    return 0;
}
