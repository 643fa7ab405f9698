// Where the stand-in file filter reads its lists and reports what it loaded.
#pragma once
#include "ProductFacts.h"

namespace ff {

inline constexpr const char* kServiceName = product::kFilterService;
inline constexpr const char* kConfigFolder = product::kRuleFolder;
inline constexpr const char* kStatusFile = product::kFilterStatusFile;

// Test aid, off unless set: how long the filter keeps its rule files open (read sharing only)
// after loading them, so that a save meets a busy file as it would meet the real filter. Only the
// test bed writes it, as a DWORD under the service's own registry key, where no user of the
// configuration program can switch it on.
inline constexpr char kParametersKey[] = "SYSTEM\\CurrentControlSet\\Services\\" PRODUCT_FILTER_SERVICE "\\Parameters";
inline constexpr char kHoldRuleFilesValue[] = "TestHoldRuleFilesMs";
inline constexpr unsigned kMaxHoldRuleFilesMs = 60000;

// Wait hint while the lists load, and while the service stops; both take far less.
inline constexpr unsigned kStartWaitHintMs = 5000;
inline constexpr unsigned kStopWaitHintMs = 5000;

} // namespace ff
