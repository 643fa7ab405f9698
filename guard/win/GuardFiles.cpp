/*
 * Looks at, hashes and copies files through Win32 handles, and decides whether an open object
 * really lies under a monitored root. A MonitoredRoot resolves its folder once, when it is built,
 * and keeps the place in two forms: the final path, and the volume serial with the path inside
 * that volume. Holds resolves the handle it gets in the same way and compares by prefix, so both
 * sides must be lowered and stripped alike. Failures come back as false, an empty string, an
 * Unknown state or an invalid handle, which the caller has to test for.
 */
#include "GuardFiles.h"

#include "Sha256.h"
#include "PathText.h"
#include "Win32FileSystem.h"

#include <vector>

namespace guard {

namespace {

uint64_t TimeValue(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

std::wstring Lowered(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

} // namespace

PathState LookAt(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    PathState state;
    if (!GetFileAttributesExW(policy::WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        // Only these two errors show that nothing is there. Any other failure, such as denied
        // access, gives Unknown, so that a file that cannot be queried is not taken for a deleted
        // one.
        state.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathState::Absent : PathState::Unknown;
        return state;
    }
    // Tested before the directory bit: a junction carries both attributes and would otherwise pass
    // for a plain folder.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        state.kind = PathState::Link;
    else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        state.kind = PathState::Directory;
    else
        state.kind = PathState::File;
    state.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    state.lastWrite = TimeValue(data.ftLastWriteTime);
    return state;
}

bool HashFile(const std::string& path, Digest& digest, uint64_t* size)
{
    HANDLE file = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint64_t total = 0;
    const bool ok = HashAndCopy(file, nullptr, digest, total);
    CloseHandle(file);
    if (ok && size)
        *size = total;
    return ok;
}

bool HashAndCopy(HANDLE from, HANDLE to, Digest& digest, uint64_t& size)
{
    // One 1 MiB buffer per thread, kept between calls, so parallel hashing neither shares it nor
    // allocates it for each file.
    thread_local std::vector<char> buffer(1 << 20);
    Sha256 sha;
    size = 0;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN))
        return false;
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0)
            break;
        // A short write counts as a failure. On failure digest keeps its old value, while size
        // holds the bytes handled so far.
        if (to && (!WriteFile(to, buffer.data(), got, &put, nullptr) || put != got))
            return false;
        sha.Update(buffer.data(), got);
        size += got;
    }
    digest = sha.Final();
    return !to || FlushFileBuffers(to);
}

bool ReadSmallFile(const std::string& path, std::string& text, uint64_t limit)
{
    text.clear();
    HANDLE file = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // The size has to stay below 2 GiB whatever the limit, as one ReadFile call with a DWORD count
    // takes it all. An empty file succeeds with empty text.
    bool ok = GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) <= limit && size.QuadPart < (1ll << 31);
    if (ok && size.QuadPart > 0) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr) && got == text.size();
    }
    CloseHandle(file);
    if (!ok)
        text.clear();
    return ok;
}

std::string ParentFolderOf(const std::string& path)
{
    const size_t name = policy::FileNameOf(path).size();
    if (name >= path.size())
        return std::string();
    const size_t length = path.size() - name;   // with its trailing backslash
    return path.substr(0, length > 3 ? length - 1 : length);
}

HeldFolder HoldParentFolder(const std::string& path)
{
    return HeldFolder(CreateFileW(policy::WidePath(ParentFolderOf(path)).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
}

std::wstring FinalPathOf(HANDLE handle)
{
    wchar_t buffer[32768];
    DWORD length = GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small the call returns the length it needs instead of 0, so both ends
    // of the range are failures.
    if (length == 0 || length >= 32768)
        return std::wstring();
    std::wstring path(buffer, length);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return Lowered(path);
}

namespace {

// The volume's serial number and the path within it ("\\" for the volume's root), lowered, without
// a trailing backslash; false when either cannot be had.
bool VolumePathOf(HANDLE handle, DWORD& volume, std::wstring& path)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    // Room for the structure and 32768 more characters. FileNameLength counts bytes and the name
    // has no terminator, hence the division below.
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 65536);
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
        return false;
    volume = information.dwVolumeSerialNumber;
    path = Lowered(std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t)));
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return !path.empty();
}

bool Within(const std::wstring& path, const std::wstring& root)
{
    if (path.size() < root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    // On a whole component: d:\web holds d:\web\a, not d:\website.
    return path.size() == root.size() || path[root.size()] == L'\\' || (!root.empty() && root.back() == L'\\');
}

} // namespace

MonitoredRoot::MonitoredRoot(std::string path) : m_path(std::move(path))
{
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so a root that is itself a link resolves to its
    // target. If the open fails, m_final stays empty and Holds refuses every handle.
    HANDLE root = CreateFileW(policy::WidePath(m_path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE)
        return;
    m_final = FinalPathOf(root);
    if (!VolumePathOf(root, m_volume, m_inVolume))
        m_inVolume.clear();
    CloseHandle(root);
}

bool MonitoredRoot::Holds(HANDLE handle) const
{
    if (m_final.empty())
        return false;
    const std::wstring path = FinalPathOf(handle);
    if (!path.empty())
        return Within(path, m_final);
    DWORD volume = 0;
    std::wstring inVolume;
    // An empty m_inVolume must be refused here, since Within would accept any path starting with a
    // backslash under it. The drive letter is needed for the reopening below, which rules out
    // network roots.
    if (m_inVolume.empty() || m_final.size() < 2 || m_final[1] != L':' || !VolumePathOf(handle, volume, inVolume) ||
        volume != m_volume || !Within(inVolume, m_inVolume))
        return false;
    // Two drives may share a serial number (Wine's do): the object must be the one that the same path
    // names on the root's own drive.
    HANDLE again = CreateFileW((L"\\\\?\\" + m_final.substr(0, 2) + inVolume).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (again == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION mine, theirs;
    // A file index is unique only within its volume, so the serial and both index halves must
    // agree.
    const bool same = GetFileInformationByHandle(handle, &mine) && GetFileInformationByHandle(again, &theirs) &&
                      mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
                      mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow;
    CloseHandle(again);
    return same;
}

} // namespace guard
