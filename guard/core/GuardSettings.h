// The guard's settings, in the [qelFileMon] section of qelFileMon.ini beside "autorun": one table of
// key, default and range, read once when the service starts.
#pragma once
#include "Modes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace guard {

enum class GuardMode { Enforce, Audit };

struct GuardSettings {
    GuardMode mode = GuardMode::Enforce;
    // How often the whole tree is compared with the baseline, for what notifications missed.
    unsigned reconcileSeconds = 60;
    // Files above this size, or past this total, are protected by detection only: their changes are
    // reported, not undone.
    uint64_t maxFileBytes = 64ull << 20;
    uint64_t maxTotalBytes = 4096ull << 20;
    // What the web-shell detector's findings do where keyword interception applies.
    policy::DetectorSetting detector = policy::kDefaultDetectorSetting;
};

// Reads every setting through read(key) ("" when the key is missing); a value out of range or
// unreadable keeps the default and adds a line to problems.
GuardSettings ReadGuardSettings(const std::function<std::string(const char* key)>& read, std::vector<std::string>& problems);

inline constexpr char kModeKey[] = "mode";
inline constexpr char kReconcileKey[] = "reconcileseconds";
inline constexpr char kMaxFileKey[] = "baselinemaxfilemb";
inline constexpr char kMaxTotalKey[] = "baselinemaxtotalmb";
inline constexpr char kDetectorKey[] = "detector";

} // namespace guard
