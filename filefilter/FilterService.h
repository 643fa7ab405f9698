// The service qelFileMon: loads the rule lists, reports running, and runs until stopped.
#pragma once
#include <windows.h>

namespace ff {

// Hands the process to the service control dispatcher; returns when the service has stopped.
// false when the dispatcher refused (not started by the service control manager).
bool RunFilterService();

// The test aid's hold time in ms from the registry value kHoldRuleFilesValue under root\subKey,
// 0 (off) unless set, at most kMaxHoldRuleFilesMs.
unsigned ReadHoldSetting(HKEY root, const char* subKey);

} // namespace ff
