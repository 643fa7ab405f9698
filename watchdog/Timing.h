// Every wait, pause and time threshold of the watchdog, in one place.
#pragma once
#include <cstdint>

namespace wd {

// Status polls while a service is start or stop pending: one-second sleeps, at most 30 of them.
inline constexpr unsigned kPollSleepMs = 1000;
inline constexpr int kMaxPendingSleeps = 30;

// Wait hint of the first report, while the service starts.
inline constexpr uint32_t kStartPendingWaitHintMs = 3000;

// Uptime before the keeper first acts, in minutes ("autoruntime"), and its accepted range.
inline constexpr unsigned kDefaultAutoRunTimeMin = 20;
inline constexpr unsigned kMinAutoRunTimeMin = 5;
inline constexpr unsigned kMaxAutoRunTimeMin = 60;
inline constexpr uint32_t kMsPerMinute = 60000;

// The keeper sleeps in one-second steps: 60 of them while it waits for the uptime threshold,
// 600 between two checks once it is past it.
inline constexpr unsigned kKeeperSleepStepMs = 1000;
inline constexpr int kKeeperWaitingSleeps = 60;
inline constexpr int kKeeperWatchingSleeps = 600;

// Recovery of the watchdog service: restarted a minute after each failure, at most this many
// times before the failure count is reset after a day.
inline constexpr uint32_t kRestartDelayMs = 60000;
inline constexpr uint32_t kRestartActions = 3;
inline constexpr uint32_t kFailureCountResetSeconds = 86400;

} // namespace wd
