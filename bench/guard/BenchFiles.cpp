/*
 * Lists, compares, reads and removes folder trees, and reads and writes single files, through the
 * wide Windows API. Callers pass narrow paths, which are widened right at each call. A walk fills
 * a Tree with folders, files, sizes and write times, and comparing, removing and reading through
 * all work from such a listing, not from the live disk. Failures come back as false, zero or an
 * empty result, and the tree functions pass over what they cannot open.
 */
#include "BenchFiles.h"

#include "PathText.h"
#include "Win32FileSystem.h"

#include <map>
#include <set>

namespace {

std::wstring Wide(const std::string& path) { return policy::WidePath(path); }

// Adds what lies below one folder to the tree; a folder that cannot be searched adds nothing.
// Subfolders are gathered first and entered after the search is closed, so only one search handle
// is open at a time, however deep the tree.
void Walk(const std::string& folder, Tree& tree)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> below;
    do {
        std::string name;
        if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..") || !policy::NarrowName(found.cFileName, name))
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A folder that is a junction or link is neither listed nor entered, which keeps the
            // walk below its root and out of loops.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                below.push_back(path);
            continue;
        }
        // Windows hands out the size and the time as two 32-bit halves: a high half of 1 with a
        // low half of 0 is 4,294,967,296.
        const uint64_t bytes = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        const uint64_t lastWrite =
            (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        tree.files.push_back({path, bytes, lastWrite});
        tree.bytes += bytes;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::string& path : below) {
        // The folder goes in before anything below it. RemoveTree depends on this order when it
        // goes through the list backwards.
        tree.folders.push_back(path);
        Walk(path, tree);
    }
}

} // namespace

Tree ListTree(const std::string& root)
{
    Tree tree;
    Walk(root, tree);
    return tree;
}

// Matches files by case-folded path and strikes each match from the old set, so what remains there
// is gone. With A.asp and b.asp before, and a.asp and c.asp after, a.asp is matched, c.asp is
// added and b.asp is removed.
TreeChanges CompareTrees(const Tree& before, const Tree& after)
{
    TreeChanges changes;
    std::map<std::string, const TreeFile*> was;
    for (const TreeFile& file : before.files)
        was.emplace(policy::FoldCase(file.path), &file);
    for (const TreeFile& file : after.files) {
        auto found = was.find(policy::FoldCase(file.path));
        if (found == was.end()) {
            changes.added.push_back(file.path);
            continue;
        }
        if (found->second->bytes != file.bytes || found->second->lastWrite != file.lastWrite)
            changes.changed.push_back(file.path);
        was.erase(found);
    }
    for (const auto& [folded, file] : was)
        changes.removed.push_back(file->path);
    std::set<std::string> folders;
    for (const std::string& folder : before.folders)
        folders.insert(policy::FoldCase(folder));
    // Folders are compared by presence alone. An erase that finds nothing marks a new folder.
    for (const std::string& folder : after.folders)
        if (!folders.erase(policy::FoldCase(folder)))
            changes.added.push_back(folder);
    // Goes through the old list again because the set holds folded names, while the report should
    // show the original spelling.
    for (const std::string& folder : before.folders)
        if (folders.count(policy::FoldCase(folder)))
            changes.removed.push_back(folder);
    return changes;
}

bool MakeFolder(const std::string& path)
{
    // A folder that already stands counts as success, so callers may repeat the call. Only the
    // last level is made: the parent must exist.
    return CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void RemoveTree(const std::string& folder)
{
    const Tree tree = ListTree(folder);
    for (const TreeFile& file : tree.files) {
        // DeleteFileW refuses a read-only file, so the attributes are cleared first.
        SetFileAttributesW(Wide(file.path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Wide(file.path).c_str());
    }
    // Backwards, so that children go before their parents: RemoveDirectoryW takes only an empty
    // folder.
    for (auto it = tree.folders.rbegin(); it != tree.folders.rend(); ++it)
        RemoveDirectoryW(Wide(*it).c_str());
    RemoveDirectoryW(Wide(folder).c_str());
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != FALSE; }

bool WriteNew(const std::string& path, const std::string& bytes)
{
    // Share mode 0 keeps others from opening the file until the handle is closed; an existing file
    // is cut to nothing first.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A write that stored fewer bytes than asked counts as failed.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    // Sharing read, write and delete lets this open a file that another handle is still writing or
    // may rename. A file that cannot be opened gives the same empty string as an empty one.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void ReadThrough(const Tree& tree)
{
    std::vector<char> buffer(1 << 20);
    for (const TreeFile& each : tree.files) {
        HANDLE file = CreateFileW(Wide(each.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        DWORD got = 0;
        // The bytes are thrown away; reading them is the whole purpose. Zero bytes read means the
        // end of the file.
        while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        }
        CloseHandle(file);
    }
}

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SizeAndTime(const std::string& path, uint64_t& size, uint64_t& lastWrite)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Asks by path without opening the file for its data. On failure both outputs keep their old
    // values.
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
        return false;
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    lastWrite = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

size_t CountNamed(const std::string& folder, const std::string& prefix)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder + "\\" + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    size_t count = 0;
    // FindFirstFileW has already delivered the first match, so it is counted before the next is
    // asked for.
    do
        ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}
