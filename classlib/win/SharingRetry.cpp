/*
 * Opens a file through RetryWhileBusy, with the cause of the latest failure deciding whether to
 * try again; 31 failed tries pause for about 3.1 seconds in all.
 */
#include "SharingRetry.h"

#include <windows.h>

void PauseBeforeRetry() { Sleep(kRetryPauseMs); }

bool OpenWithSharingRetry(CFile& file, const char* path, unsigned openFlags, CFileException* error)
{
    CFileException last;
    bool opened = RetryWhileBusy(
        [&](unsigned long& os) {
            if (file.Open(path, openFlags, &last))
                return true;
            os = last.m_lOsError;
            return false;
        },
        [&](unsigned long) { return last.m_cause == CFileException::sharingViolation; });
    // Only the last failure is reported, and success leaves the caller's error object untouched.
    if (!opened && error)
        *error = last;
    return opened;
}
