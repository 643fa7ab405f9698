// Where the stand-in file filter reads its lists and reports what it loaded.
#pragma once
#include "ProductFacts.h"

namespace ff {

inline constexpr const char* kServiceName = product::kFilterService;
inline constexpr const char* kConfigFolder = product::kRuleFolder;
inline constexpr const char* kStatusFile = product::kFilterStatusFile;

// The guard's baseline copies, the files it took away, and its log.
inline constexpr const char* kBaselineFolder = product::kBaselineFolder;
inline constexpr const char* kQuarantineFolder = product::kQuarantineFolder;
inline constexpr const char* kGuardLog = product::kGuardLogFile;

// Test aid, off unless set: how long the filter keeps its rule files open (read sharing only)
// after loading them, so that a save meets a busy file as it would meet the real filter. Only the
// test bed writes it, as a DWORD under the service's own registry key, where no user of the
// configuration program can switch it on.
inline constexpr char kParametersKey[] = "SYSTEM\\CurrentControlSet\\Services\\" PRODUCT_FILTER_SERVICE "\\Parameters";
inline constexpr char kHoldRuleFilesValue[] = "TestHoldRuleFilesMs";
inline constexpr unsigned kMaxHoldRuleFilesMs = 60000;

// Wait hint of each step of the start (a baseline of a large site reports many), and of the stop.
inline constexpr unsigned kStartWaitHintMs = 30000;
inline constexpr unsigned kStopWaitHintMs = 5000;

} // namespace ff
