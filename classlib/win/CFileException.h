// Why a CFile operation failed, with the Windows error behind it.
#pragma once

// Pairs a general cause, for code that chooses what to do next, with the exact Windows error code;
// a default-made object means no error.
class CFileException {
public:
    // Values count up from 0, so sharingViolation is 11 and a cause inserted earlier would shift
    // it.
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException() = default;
    CFileException(int cause, unsigned long osError) : m_cause(cause), m_lOsError(osError) {}

    static int OsErrorToCause(unsigned long osError);

    int m_cause = none;
    unsigned long m_lOsError = 0;
};
