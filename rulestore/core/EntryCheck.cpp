/*
 * Bytes offered as list text are judged here at two scales. CheckEntry takes one entry and reports
 * its first fault with an offset; its tests run in a fixed order, so an entry with several faults
 * gets the verdict of the earliest test. LooksLikeText weighs a whole buffer by how many bad bytes
 * it holds.
 */
#include "EntryCheck.h"

#include "Mbcs.h"
#include "RuleRecord.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

} // namespace

EntryVerdict CheckEntry(std::string_view entry, int recordWidth)
{
    EntryVerdict verdict;
    if (const void* zero = std::memchr(entry.data(), '\0', entry.size())) {
        verdict.fault = EntryFault::HoldsZero;
        verdict.at = static_cast<size_t>(static_cast<const char*>(zero) - entry.data());
        return verdict;
    }
    if (entry.size() > static_cast<size_t>(MaxEntryLength(recordWidth))) {
        verdict.fault = EntryFault::TooLong;
        verdict.at = entry.size();
        return verdict;
    }
    const size_t invalid = mbcs::FirstInvalidByte(entry.data(), entry.size());
    if (invalid != std::string::npos) {
        verdict.fault = EntryFault::BadCodePage;
        verdict.at = invalid;
        return verdict;
    }
    for (size_t i = 0; i < entry.size(); i += mbcs::CharLength(entry.data(), entry.size(), i)) {
        const auto b = static_cast<unsigned char>(entry[i]);
        if (IsControl(b) && b != '\t') {
            verdict.fault = EntryFault::NotPrintable;
            verdict.at = i;
            return verdict;
        }
    }
    return verdict;
}

bool LooksLikeText(std::string_view bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return false;
    size_t bad = 0;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            bad += IsControl(b) && !(b >= 0x09 && b <= 0x0D) ? 1 : 0;
            ++i;
            continue;
        }
        // Only this byte and its follower are tested, so a bad byte spoils nothing after it; on
        // failure the scan moves one byte and judges the follower on its own.
        const size_t invalid = mbcs::FirstInvalidByte(bytes.data() + i, std::min<size_t>(2, bytes.size() - i));
        if (invalid == std::string::npos) {
            i += 2;
        } else {
            ++bad;
            ++i;
        }
    }
    // Eight bad bytes pass in 160 bytes (8 * 20 = 160) but fail in 159; seven pass at any size.
    return bad < 8 || bad * 20 <= bytes.size();
}
