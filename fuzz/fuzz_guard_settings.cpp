// Any values for the guard's ini keys: never a crash, and the settings are what a plain reading of
// the table says: a value in range taken, anything else the default with one problem named.
#include "GuardSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace guard;

namespace {
// The plain reference: digits only (leading zeros count for nothing), within [min, max].
bool InRange(const std::string& value, uint64_t min, uint64_t max, uint64_t& out)
{
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string digits = value.substr(std::min(value.find_first_not_of('0'), value.size()));
    if (digits.size() > 19)
        return false;
    out = digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, 10);
    return out >= min && out <= max;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four values, one a line: mode, reconcile seconds, file and total limits.
    std::string values[4];
    size_t line = 0;
    for (size_t i = 0; i < size && line < 4; ++i) {
        if (data[i] == '\n')
            ++line;
        else if (data[i] != '\0')
            values[line] += static_cast<char>(data[i]);
    }
    const char* keys[] = {kModeKey, kReconcileKey, kMaxFileKey, kMaxTotalKey};
    std::vector<std::string> problems;
    const GuardSettings settings = ReadGuardSettings(
        [&](const char* key) {
            for (int i = 0; i < 4; ++i)
                if (std::strcmp(key, keys[i]) == 0)
                    return values[i];
            return std::string();
        },
        problems);

    const GuardSettings defaults;
    size_t expectedProblems = 0;
    std::string mode = values[0];
    for (char& c : mode)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const GuardMode expectedMode = mode == "audit" ? GuardMode::Audit : GuardMode::Enforce;
    expectedProblems += !mode.empty() && mode != "audit" && mode != "enforce";
    uint64_t v = 0;
    const uint64_t seconds = InRange(values[1], 1, 86400, v) ? v : defaults.reconcileSeconds;
    expectedProblems += !values[1].empty() && !InRange(values[1], 1, 86400, v);
    const uint64_t file = InRange(values[2], 1, 1ull << 20, v) ? v << 20 : defaults.maxFileBytes;
    expectedProblems += !values[2].empty() && !InRange(values[2], 1, 1ull << 20, v);
    const uint64_t total = InRange(values[3], 1, 1ull << 24, v) ? v << 20 : defaults.maxTotalBytes;
    expectedProblems += !values[3].empty() && !InRange(values[3], 1, 1ull << 24, v);
    if (settings.mode != expectedMode || settings.reconcileSeconds != seconds || settings.maxFileBytes != file ||
        settings.maxTotalBytes != total || problems.size() != expectedProblems)
        std::abort();
    return 0;
}
