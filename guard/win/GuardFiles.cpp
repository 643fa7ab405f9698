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
        state.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathState::Absent : PathState::Unknown;
        return state;
    }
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
    thread_local std::vector<char> buffer(1 << 20);
    Sha256 sha;
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        sha.Update(buffer.data(), got);
        total += got;
    }
    CloseHandle(file);
    if (!ok)
        return false;
    digest = sha.Final();
    if (size)
        *size = total;
    return true;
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
    if (length == 0 || length >= 32768)
        return std::wstring();
    std::wstring path(buffer, length);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return Lowered(path);
}

MonitoredRoot::MonitoredRoot(std::string path) : m_path(std::move(path))
{
    HANDLE root = CreateFileW(policy::WidePath(m_path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE)
        return;
    m_final = FinalPathOf(root);
    CloseHandle(root);
}

bool MonitoredRoot::Holds(HANDLE handle) const
{
    if (m_final.empty())
        return false;
    const std::wstring path = FinalPathOf(handle);
    if (path.size() < m_final.size() || path.compare(0, m_final.size(), m_final) != 0)
        return false;
    // On a whole component: d:\web holds d:\web\a, not d:\website.
    return path.size() == m_final.size() || path[m_final.size()] == L'\\' || m_final.back() == L'\\';
}

} // namespace guard
