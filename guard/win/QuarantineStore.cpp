/*
 * Moves files into a quarantine folder and keeps a text manifest of what each stored file was.
 * Prepare comes first: it secures the folder, matches the manifest to the stored files and sets
 * the next id. Take then moves one entry in and fills its record, which reaches the manifest only
 * through AddToManifest. Records and RewriteManifest work on the whole manifest under a lock the
 * caller holds. Prepare and Take share the id counter, which has no lock of its own, so their
 * calls on one store must not overlap.
 */
#include "QuarantineStore.h"

#include "FolderSecurity.h"
#include "GuardTexts.h"
#include "ProductFacts.h"
#include "Sha256.h"
#include "ShownText.h"
#include "WholeFile.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace guard {

namespace {

constexpr int kIdAttempts = 1000;
// Twenty tries 50 ms apart: HashStored waits about one second for a writer to let go.
constexpr int kStoredHashAttempts = 20;
constexpr DWORD kStoredHashPauseMs = 50;

FileOutcome Failed(FileFailure failure, DWORD error = 0) { return FileOutcome{failure, error}; }

// Renames the open file by its handle: the very file that was checked, whatever its name meanwhile.
// The new name is a full path in the native form ("\\??\\C:\\...").
bool RenameByHandle(HANDLE file, const std::string& path)
{
    std::wstring to = policy::WidePath(path);
    if (to.compare(0, 4, L"\\\\?\\") == 0)
        to.erase(0, 4);
    to.insert(0, L"\\??\\");
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // An existing target makes the rename fail instead of being overwritten; Take relies on that
    // to find a free id.
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    memcpy(info->FileName, to.data(), to.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

// The hash of the bytes that were stored: a writer that still held the file may have written
// after it was first read. Taken once no one can write it (its writer let go), which a short wait
// nearly always sees; else the bytes as they stand.
void HashStored(const std::string& stored, QuarantineRecord& record)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kStoredHashAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        // Sharing only reads makes the open fail while another handle can write, and keeps new
        // writers out once it succeeds. Only a sharing violation is worth a wait.
        file = CreateFileW(policy::WidePath(stored).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
            Sleep(kStoredHashPauseMs);
        else
            break;
    }
    Digest digest{};
    uint64_t size = 0;
    // With no handle won, the stored file is hashed by name instead. If that fails as well, the
    // record keeps the hash and size Take gave it.
    const bool hashed = file != INVALID_HANDLE_VALUE ? HashAndCopy(file, nullptr, digest, size) : HashFile(stored, digest, &size);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (hashed) {
        record.hash = ToHex(digest);
        record.size = size;
    }
}

// Needs a handle opened with DELETE access. The call only marks the file, which stays until the
// handle is closed.
bool DeleteByHandle(HANDLE file)
{
    FILE_DISPOSITION_INFO dispose = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof(dispose)) != FALSE;
}

} // namespace

// The lock is the open handle, not the file: a share mode of 0 makes a second open fail, even from
// the same process. The file stays behind between uses, and Windows closes the handle of a process
// that dies. 31 tries with 100 ms after each give about 3.1 s; callers must then ask Held().
ManifestLock::ManifestLock(const std::string& folder) : m_handle(INVALID_HANDLE_VALUE)
{
    const std::wstring path = policy::WidePath(folder + "\\manifest.lock");
    for (int attempt = 0; attempt < 31 && m_handle == INVALID_HANDLE_VALUE; ++attempt) {
        m_handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
            Sleep(100);
        else
            break;
    }
}

ManifestLock::~ManifestLock()
{
    if (Held())
        CloseHandle(m_handle);
}

QuarantineStore::QuarantineStore(std::string folder) : m_folder(std::move(folder)) {}

std::vector<std::string> QuarantineStore::Prepare()
{
    std::vector<std::string> problems;
    SecurityFromSddl security(product::kFolderSddl);
    if (!CreateDirectoryW(policy::WidePath(m_folder).c_str(), security.Attributes())) {
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return problems;
        // A folder that was there already may carry other rights, so it gets the same access list
        // as a new one.
        ApplySddlDacl(m_folder.c_str(), product::kFolderSddl);
    }
    std::vector<uint64_t> storedIds;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(policy::WidePath(m_folder + "\\*.bin").c_str(), &found);
    while (search != INVALID_HANDLE_VALUE) {
        std::string name;
        uint64_t id = 0;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && policy::NarrowName(found.cFileName, name) && StoredId(name, id))
            storedIds.push_back(id);
        if (!FindNextFileW(search, &found)) {
            FindClose(search);
            break;
        }
    }
    // Held from the read to the rewrite, so that no line appended in between is lost.
    ManifestLock lock(m_folder);
    std::string text;
    if (!ReadSmallFile(ManifestPath(), text))
        text.clear();
    ManifestRepair repair = RepairManifest(text, storedIds);
    // Set before the early return: Take needs the number even when the manifest needs no rewrite
    // or the lock was not had.
    m_nextId = repair.nextId;
    if (!repair.rewrite || !lock.Held())
        return problems;
    std::string ids;
    for (QuarantineRecord& record : repair.records) {
        // binary_search needs the rebuilt ids in ascending order. Records that were not rebuilt
        // are written back untouched.
        if (!std::binary_search(repair.rebuilt.begin(), repair.rebuilt.end(), record.id))
            continue;
        const std::string stored = StoredPath(record.id);
        Digest digest{};
        uint64_t size = 0;
        if (HashFile(stored, digest, &size))
            record.hash = ToHex(digest);
        record.size = size;
        record.path = kTextUnknownPath;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        SYSTEMTIME utc{}, local{};
        // The local time of the stored file's last write, not of its quarantine. If one of these
        // calls fails, the record's time stays as it was.
        if (GetFileAttributesExW(policy::WidePath(stored).c_str(), GetFileExInfoStandard, &data) &&
            FileTimeToSystemTime(&data.ftLastWriteTime, &utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
            char time[32];
            std::snprintf(time, sizeof(time), "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                          local.wMinute, local.wSecond);
            record.time = time;
        }
        ids += (ids.empty() ? "" : ", ") + std::to_string(record.id);
    }
    RewriteManifest(repair.records);
    char line[1024];
    if (!repair.rebuilt.empty()) {
        std::snprintf(line, sizeof(line), kTextManifestRebuilt, ManifestPath().c_str(),
                      static_cast<unsigned long long>(repair.rebuilt.size()), ids.substr(0, 400).c_str());
        problems.push_back(line);
    }
    if (repair.damagedLines) {
        std::snprintf(line, sizeof(line), kTextManifestDamaged, ManifestPath().c_str(), repair.damagedLines);
        problems.push_back(line);
    }
    return problems;
}

std::vector<QuarantineRecord> QuarantineStore::Records(int* damaged) const
{
    std::string text;
    if (!ReadSmallFile(ManifestPath(), text))
        text.clear();
    std::vector<QuarantineRecord> records = ParseManifest(text, damaged);
    // An earlier release's lines: their texts from code page 936, written back as UTF-8 at the next rewrite.
    for (QuarantineRecord& record : records) {
        if (!record.codePage936)
            continue;
        for (std::string* field : {&record.list, &record.rule, &record.path})
            *field = policy::Utf8FromCodePage936(*field);
        record.codePage936 = false;
    }
    return records;
}

bool QuarantineStore::RewriteManifest(const std::vector<QuarantineRecord>& records) const
{
    std::string text;
    for (const QuarantineRecord& record : records)
        text += FormatRecord(record);
    const std::string path = ManifestPath();
    // No records means no manifest file, and one that is already gone counts as success.
    if (text.empty())
        return DeleteFileW(policy::WidePath(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    return ReplaceWholeFile(path.c_str(), text.data(), text.size()) == 1;
}

// Takes the lock itself, so a caller that already holds a ManifestLock on this folder would wait
// it out and get false.
bool QuarantineStore::AddToManifest(const QuarantineRecord& record)
{
    ManifestLock lock(m_folder);
    if (!lock.Held())
        return false;
    HANDLE file = CreateFileW(policy::WidePath(ManifestPath()).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const std::string line = FormatRecord(record);
    DWORD written = 0;
    // True means the whole line is on the disk: a short write or a failed flush counts as failure.
    const bool ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size() &&
                    FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

// The order matters: hold the folder, check it against the root, open the entry, hash it, then
// rename or copy. The record is filled on the way and counts only when Take succeeds.
FileOutcome QuarantineStore::Take(const std::string& path, const MonitoredRoot& root, QuarantineRecord& record)
{
    // Where the entry really lies is where its folder really lies: checked on the folder, which is
    // held without delete sharing until the move is done, so that it cannot be swapped meanwhile.
    // The entry itself is opened as itself: a link is moved, never its target.
    HeldFolder folder = HoldParentFolder(path);
    if (!folder)
        return Failed(FileFailure::Windows, GetLastError());
    if (!root.Holds(folder.Handle()))
        return Failed(FileFailure::OutsideRoot);
    // The rename and the delete by handle need DELETE access. Sharing everything lets the open
    // succeed beside a writer that shares in turn, and a folder opens only with backup semantics.
    HANDLE file = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Failed(GetLastError() == ERROR_SHARING_VIOLATION ? FileFailure::Busy : FileFailure::Windows, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(file, &info);
    // Where opening a link reaches its target (Wine does, for a Unix link), a move would take the
    // target: the link is left, and said so.
    const DWORD pathAttributes = GetFileAttributesW(policy::WidePath(path).c_str());
    if (pathAttributes != INVALID_FILE_ATTRIBUTES && (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(file);
        return Failed(FileFailure::LinkFollowed);
    }
    const bool isLink = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    const bool isFolder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    Digest digest{};
    uint64_t size = 0;
    if (!isLink && !isFolder && !HashAndCopy(file, nullptr, digest, size)) {
        CloseHandle(file);
        return Failed(FileFailure::Windows, GetLastError());
    }
    record.path = path;
    record.hash = isLink || isFolder ? std::string() : ToHex(digest);
    record.size = size;
    // An id is taken only when no stored file has it, whatever the manifest said.
    std::string stored;
    bool moved = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
        // The counter moves on with each try, so ids may have gaps: with the counter at 7 and
        // 7.bin and 8.bin present, two renames fail and the file becomes 9.bin.
        record.id = m_nextId++;
        stored = StoredPath(record.id);
        moved = RenameByHandle(file, stored);
        error = moved ? 0 : GetLastError();
        if (moved || (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS))
            break;
    }
    // A rename cannot cross volumes. Only plain files are copied instead; a link or a folder fails
    // with the error of its rename.
    if (!moved && !isLink && !isFolder && error == ERROR_NOT_SAME_DEVICE) {
        // Another volume: the copy is on the disk before the original goes.
        const std::string temporary = stored + ".tmp";
        HANDLE to = CreateFileW(policy::WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        Digest copied{};
        // The copy counts only when its hash equals that of the first read, so a file that changed
        // in between is left in place.
        moved = to != INVALID_HANDLE_VALUE && HashAndCopy(file, to, copied, size) && copied == digest;
        if (to != INVALID_HANDLE_VALUE)
            CloseHandle(to);
        // The original is deleted only after the copy has its final name; with flags 0 a file
        // already there is not replaced.
        moved = moved && MoveFileExW(policy::WidePath(temporary).c_str(), policy::WidePath(stored).c_str(), 0) &&
                DeleteByHandle(file);
        error = moved ? 0 : GetLastError();
        if (!moved)
            DeleteFileW(policy::WidePath(temporary).c_str());
    }
    // Closed before HashStored: while this handle with DELETE access is open, an open that shares
    // only reads fails.
    CloseHandle(file);
    if (!moved)
        return Failed(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? FileFailure::Busy : FileFailure::Windows,
                      error);
    if (!isLink && !isFolder)
        HashStored(stored, record);
    return FileOutcome{};
}

} // namespace guard
