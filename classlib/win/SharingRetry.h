// Opening a file that another program may hold: a sharing violation is waited out, at most
// kOpenAttempts tries with kRetryPauseMs after each failed one; any other failure ends at once.
#pragma once
#include "CFile.h"

inline constexpr int kOpenAttempts = 31;
inline constexpr unsigned kRetryPauseMs = 100;

bool OpenWithSharingRetry(CFile& file, const char* path, unsigned openFlags, CFileException* error = nullptr);

// Runs attempt() until it succeeds or fails for another reason than a busy file (isBusy of the
// Windows error it leaves), at most kOpenAttempts times, pausing kRetryPauseMs after each failure.
template <typename Attempt, typename IsBusy>
bool RetryWhileBusy(Attempt attempt, IsBusy isBusy);

void PauseBeforeRetry();

template <typename Attempt, typename IsBusy>
bool RetryWhileBusy(Attempt attempt, IsBusy isBusy)
{
    for (int i = 0; i < kOpenAttempts; ++i) {
        unsigned long error = 0;
        if (attempt(error))
            return true;
        if (!isBusy(error))
            return false;
        PauseBeforeRetry();
    }
    return false;
}
