/*
 * Wraps a Windows file handle: Open translates its flags into CreateFileA arguments, and the other
 * operations work on m_handle and throw the last Windows error when a call fails. A null m_handle
 * means that no file is open.
 */
#include "CFile.h"

#include <windows.h>

namespace {
DWORD AccessOf(unsigned flags)
{
    // Access is a value in the low two bits, not a set of flags; modeRead is 0 and could not be
    // tested as a bit.
    switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD SharingOf(unsigned flags)
{
    // Sharing is also one value: shareDenyRead (0x30) contains the bits of shareExclusive (0x10)
    // and shareDenyWrite (0x20), so the whole field is compared. The result lists what others may
    // still do.
    switch (flags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;
    }
}

DWORD DispositionOf(unsigned flags)
{
    // With modeCreate, an existing file is emptied unless modeNoTruncate is given too. Without
    // modeCreate the file must already exist and modeNoTruncate has no effect.
    if (flags & CFile::modeCreate)
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}
}

CFile::~CFile()
{
    // A failed close goes unnoticed here; call Close to have it thrown.
    if (m_handle)
        CloseHandle(m_handle);
}

void CFile::ThrowLastError()
{
    DWORD error = GetLastError();
    throw CFileException(CFileException::OsErrorToCause(error), error);
}

bool CFile::Open(const char* path, unsigned openFlags, CFileException* error)
{
    if (m_handle)
        Close();
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE handle = CreateFileA(path, AccessOf(openFlags), SharingOf(openFlags), &security,
                                DispositionOf(openFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA signals failure with INVALID_HANDLE_VALUE, which is not null, so it must not
    // reach m_handle or IsOpen would return true.
    if (handle == INVALID_HANDLE_VALUE) {
        if (error) {
            DWORD os = GetLastError();
            *error = CFileException(CFileException::OsErrorToCause(os), os);
        }
        return false;
    }
    m_handle = handle;
    return true;
}

unsigned CFile::Read(void* buffer, unsigned count)
{
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, count, &read, nullptr))
        ThrowLastError();
    return read;
}

void CFile::Write(const void* buffer, unsigned count)
{
    DWORD written = 0;
    if (!WriteFile(m_handle, buffer, count, &written, nullptr))
        ThrowLastError();
    // A write that succeeds but stores fewer bytes than asked counts as a full disk.
    if (written != count)
        throw CFileException(CFileException::diskFull, ERROR_DISK_FULL);
}

uint64_t CFile::Seek(int64_t offset, unsigned from)
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(m_handle, distance, &position, from))
        ThrowLastError();
    return static_cast<uint64_t>(position.QuadPart);
}

uint64_t CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size))
        ThrowLastError();
    return static_cast<uint64_t>(size.QuadPart);
}

void CFile::SetLength(uint64_t length)
{
    // SetEndOfFile cuts or extends the file at the current position, so the position is moved
    // first and stays at the new end.
    Seek(static_cast<int64_t>(length), begin);
    if (!SetEndOfFile(m_handle))
        ThrowLastError();
}

void CFile::Flush()
{
    if (!FlushFileBuffers(m_handle))
        ThrowLastError();
}

void CFile::Close()
{
    if (!m_handle)
        return;
    // The member is cleared before closing, so that after a throw the destructor does not close
    // the same handle again.
    HANDLE handle = m_handle;
    m_handle = nullptr;
    if (!CloseHandle(handle))
        ThrowLastError();
}
