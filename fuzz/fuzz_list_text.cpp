// Any bytes as an editor's list text: normalising, checking and encoding must never crash, and
// what is saved must load back as entries that fit their records, without duplicates.
#include "FuzzDrives.h"
#include "ListText.h"
#include "RuleListCodec.h"
#include "RuleRecord.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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

    CString loaded = DecodeRuleList(content, width, nullptr);
    std::string kept;
    KeptEntries seen(kept);
    ForEachListLine(loaded, [&](const char* line, size_t length) {
        size_t hash = KeptEntries::Hash(line, length);
        if (length > static_cast<size_t>(MaxEntryLength(width)) || seen.Contains(line, length, hash))
            std::abort();
        seen.Keep(kept.size(), length, hash);
        kept.append(line, length);
    });

    CString copy(text);
    copy.Replace("d:\\", "\\Device\\HarddiskVolume2\\");
    copy.MakeLower();
    copy.Remove('*');
    copy.Trim();
    return 0;
}
