/*
 * Lists folders and reads files through the wide Windows calls, taking and giving names as UTF-8.
 * List and Open both pass their path through WidePath, which prefixes long ones, and List turns
 * each name back with NarrowName. The reader from Open owns its handle and closes it when
 * destroyed.
 */
#include "Win32FileSystem.h"

#include "Utf8Text.h"

#include <windows.h>

namespace policy {

std::wstring WidePath(const std::string& path)
{
    const std::u16string units = Utf16FromUtf8(path);
    std::wstring wide(units.begin(), units.end());
    // Only a path like C:\dir can take the prefix as it is; relative and network paths are left
    // alone.
    const bool fullDrivePath = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
    // The prefix starts at 260 - 12 = 248 units, which leaves room for what List appends: a folder
    // of 247 units grows to at most 249 with "\*", still under MAX_PATH.
    if (wide.size() >= MAX_PATH - 12 && fullDrivePath)
        wide.insert(0, L"\\\\?\\");
    return wide;
}

bool NarrowName(const wchar_t* name, std::string& out)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide text");
    const std::u16string units(name, name + wcslen(name));
    out = Utf8FromUtf16(units.data(), units.size());
    return true;
}

namespace {

class HandleReader : public FileReader {
public:
    explicit HandleReader(HANDLE file) : m_file(file) {}
    ~HandleReader() override { CloseHandle(m_file); }
    long long Read(void* buffer, size_t size) override
    {
        DWORD got = 0;
        // ReadFile takes a 32-bit count. A request of exactly 4 GiB would be cut to 0 and look
        // like the end of the file, so at most 1 GiB is asked for at once and larger requests come
        // back short.
        const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        if (!ReadFile(m_file, buffer, asked, &got, nullptr))
            return -1;
        return got;
    }

private:
    HANDLE m_file;
};

} // namespace

bool Win32FileSystem::List(const std::string& directory, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    std::wstring pattern = WidePath(directory);
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;   // an empty drive root
    do {
        if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L".."))
            continue;
        DirectoryEntry entry;
        NarrowName(found.cFileName, entry.name);
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link to a folder carries both attributes, so isDirectory and isLink can be true
        // together.
        entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
        entry.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entry.lastWrite = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end and on a failure, and only the last error tells
    // them apart. It is read before FindClose, which could change it. On false the entries
    // gathered so far remain in the list.
    const bool ended = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return ended;
}

std::unique_ptr<FileReader> Win32FileSystem::Open(const std::string& path)
{
    // Read with every kind of sharing: the scan must never stand in the way of the site. A link is
    // opened as itself, never followed.
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<HandleReader>(file);
}

} // namespace policy
