// Where the stand-in file filter reads its lists and reports what it loaded.
#pragma once

namespace ff {

inline constexpr char kServiceName[] = "qelFileMon";
inline constexpr char kConfigFolder[] = "C:\\OrviFileMon\\config";
inline constexpr char kLogFolder[] = "C:\\OrviFileMon\\Log";
inline constexpr char kStatusFile[] = "C:\\OrviFileMon\\Log\\qelFileMon-status.txt";

// Test aid, off unless set: how long the filter keeps its rule files open (read sharing only)
// after loading them, so that a save meets a busy file as it would meet the real filter.
inline constexpr char kIniPath[] = "C:\\OrviFileMon\\qelFileMon.ini";
inline constexpr char kTestSection[] = "qelFileMonTest";
inline constexpr char kHoldRuleFilesKey[] = "HoldRuleFilesMs";
inline constexpr unsigned kMaxHoldRuleFilesMs = 60000;

// Wait hint while the lists load; loading twelve small files takes far less.
inline constexpr unsigned kStartWaitHintMs = 5000;

} // namespace ff
