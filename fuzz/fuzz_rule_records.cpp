// Any bytes as a rule list file: parsing must never crash, read past the content, or give back
// an entry that a record could not hold.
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
    const int width = kMinRecordWidth + data[0] % (kMaxRecordWidth - kMinRecordWidth + 1);
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);

    for (const CString& entry : ParseRecords(content, width)) {
        if (entry.IsEmpty() || entry.GetLength() > width - 3)
            std::abort();
    }
    DeviceLetters volumes(FuzzDrives());
    CString text = DecodeRuleList(content, width, (data[0] & 1) ? &volumes : nullptr);
    if (!text.IsEmpty() && text.Right(2) != "\r\n")
        std::abort();
    // What was loaded can be saved again as whole records.
    std::string saved = EncodeRuleList(text, width, nullptr);
    if (saved != kEmptyRuleFile && saved.size() % static_cast<size_t>(width) != 0)
        std::abort();
    return 0;
}
