/*
 * Starts from the default settings and overwrites each one whose configured text is acceptable.
 * Two tables pair a key with its setter, and ReadGuardSettings walks the words first, then the
 * numbers. A missing key silently keeps its default, while a rejected value also adds a line to
 * problems.
 */
#include "GuardSettings.h"

#include "GuardTexts.h"

#include <cstdio>
#include <cstdlib>

namespace guard {

namespace {

struct NumberSetting {
    const char* key;
    // Both bounds are inclusive and in the ini's unit, since the check runs before scaling.
    uint64_t min, max;
    uint64_t scale;   // the ini says megabytes where the setting holds bytes
    void (*set)(GuardSettings&, uint64_t);
};

const NumberSetting kNumbers[] = {
    {kReconcileKey, 1, 86400, 1, [](GuardSettings& s, uint64_t v) { s.reconcileSeconds = static_cast<unsigned>(v); }},
    {kMaxFileKey, 1, 1ull << 20, 1ull << 20, [](GuardSettings& s, uint64_t v) { s.maxFileBytes = v; }},
    {kMaxTotalKey, 1, 1ull << 24, 1ull << 20, [](GuardSettings& s, uint64_t v) { s.maxTotalBytes = v; }},
};

// A word; false when the value is not one of the setting's words.
struct WordSetting {
    const char* key;
    bool (*set)(GuardSettings&, const std::string& lowered);
};

const WordSetting kWords[] = {
    {kModeKey,
     [](GuardSettings& s, const std::string& v) {
         if (v != "audit" && v != "enforce")
             return false;
         s.mode = v == "audit" ? GuardMode::Audit : GuardMode::Enforce;
         return true;
     }},
    {kDetectorKey,
     [](GuardSettings& s, const std::string& v) {
         const std::optional<policy::DetectorSetting> detector = policy::ParseDetectorSetting(v);
         if (detector)
             s.detector = *detector;
         return detector.has_value();
     }},
};

std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Problem(const char* key, const std::string& value)
{
    char line[512];
    // The value is cut to 200 bytes so that a long one cannot push the rest of the message out of
    // the buffer.
    std::snprintf(line, sizeof(line), kTextBadSetting, key, value.substr(0, 200).c_str());
    return line;
}

} // namespace

GuardSettings ReadGuardSettings(const std::function<std::string(const char* key)>& read, std::vector<std::string>& problems)
{
    GuardSettings settings;
    for (const WordSetting& word : kWords) {
        const std::string value = read(word.key);
        if (!value.empty() && !word.set(settings, Lowered(value)))
            problems.push_back(Problem(word.key, value));
    }
    for (const NumberSetting& number : kNumbers) {
        const std::string value = read(number.key);
        if (value.empty())
            continue;
        char* end = nullptr;
        const unsigned long long parsed = std::strtoull(value.c_str(), &end, 10);
        // strtoull accepts leading spaces, a sign or trailing text, so the digit test rejects
        // these; a number too large for it comes back as the maximum value and fails the range
        // test.
        if (value.find_first_not_of("0123456789") != std::string::npos || parsed < number.min || parsed > number.max) {
            problems.push_back(Problem(number.key, value));
            continue;
        }
        // A baselinemaxfilemb of 64 becomes 64 * 1048576 = 67108864 bytes; the largest total, 2^24
        // MB, becomes 2^44, which still fits.
        number.set(settings, parsed * number.scale);
    }
    return settings;
}

} // namespace guard
