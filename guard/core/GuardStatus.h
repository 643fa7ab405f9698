// The guard's part of the status file that ShowStatus.bat prints: its mode, what it protects, and
// the counts and the last ten of its actions since it started.
#pragma once
#include "GuardSettings.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace guard {

struct GuardCounts {
    uint64_t quarantined = 0;
    uint64_t restored = 0;
    uint64_t detectedOnly = 0;
    uint64_t removedFolders = 0;
    uint64_t failed = 0;
};

struct GuardStatus {
    GuardMode mode = GuardMode::Enforce;
    uint64_t protectedFiles = 0;
    uint64_t baselineBytes = 0;
    std::vector<std::string> detectionOnly;   // paths as shown in code page 936
    std::vector<std::string> lostCopies;      // protected files whose stored copy is damaged or missing
    bool noBaseline = false;                  // no index could be used: the administrator accepts
    GuardCounts counts;
    std::deque<std::string> lastActions;      // "YYYY-MM-DD HH:MM:SS  <action line>", newest last

    void Remember(const std::string& time, const std::string& line);
};

inline constexpr size_t kLastActionsShown = 10;

std::string FormatGuardStatus(const GuardStatus& status);

} // namespace guard
