// A file opened with explicit access and sharing. Open reports failure through its result and
// an optional CFileException; the other operations throw CFileException.
#pragma once
#include "CFileException.h"

#include <cstdint>

// Owns one file handle, which Close or the destructor releases; copying is disabled so that it has
// a single owner. Open must succeed before data is read, written or positioned, and opening again
// closes the earlier file first.
class CFile {
public:
    // Combine one mode value, one share value and the extra bits: modeReadWrite | shareDenyWrite |
    // modeCreate is 0x1022.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    // The values equal FILE_BEGIN, FILE_CURRENT and FILE_END, because Seek passes them on
    // unchanged.
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool Open(const char* path, unsigned openFlags, CFileException* error = nullptr);
    // May return less than count; 0 means the end of the file when count is not 0.
    unsigned Read(void* buffer, unsigned count);
    void Write(const void* buffer, unsigned count);
    uint64_t Seek(int64_t offset, unsigned from);
    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    uint64_t GetLength() const;
    void SetLength(uint64_t length);
    void Flush();
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

private:
    [[noreturn]] static void ThrowLastError();
    void* m_handle = nullptr;
};
