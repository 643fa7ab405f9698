#include "BaselineStore.h"

#include "FolderSecurity.h"
#include "PathText.h"
#include "ProductFacts.h"
#include "Sha256.h"
#include "Win32FileSystem.h"
#include "WholeFile.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace guard {

namespace {

constexpr char kIndexName[] = "index.txt";
constexpr char kPreviousIndexName[] = "index.previous.txt";
constexpr char kCleanStopName[] = "stopped.txt";
constexpr char kDeployName[] = "deploy.txt";
constexpr char kAcceptName[] = "accept.txt";
constexpr int kReplaceAttempts = 31;   // like the rule store: about 3 s for a reader to let go
constexpr DWORD kReplacePauseMs = 100;
// Each object is flushed before it is named: several flushes waiting together share the drive's
// journal commits, where one after another each pays its own.
constexpr size_t kKeepingThreads = 4;

// A folder made now gets the lock; one that stands is locked again only when asked.
bool MakeLockedFolder(const std::string& path, bool relockExisting = true)
{
    SecurityFromSddl security(product::kFolderSddl);
    if (CreateDirectoryW(policy::WidePath(path).c_str(), security.Attributes()))
        return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    if (relockExisting)
        ApplySddlDacl(path.c_str(), product::kFolderSddl);
    return true;
}

FileOutcome Failed(FileFailure failure, DWORD error = 0) { return FileOutcome{failure, error}; }

// Renamed through the handle that wrote it: no second open of the file by name.
bool RenameOpenFile(HANDLE file, const std::string& to)
{
    const std::wstring name = policy::WidePath(to);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
}

} // namespace

BaselineStore::BaselineStore(std::string folder) : m_folder(std::move(folder)) {}

BaselineStore::~BaselineStore()
{
    if (m_lister.joinable())
        m_lister.join();
}

bool BaselineStore::Prepare()
{
    if (m_lister.joinable())
        m_lister.join();
    m_objects.clear();
    m_groups.clear();
    m_listed = true;
    if (!MakeLockedFolder(m_folder) || !MakeLockedFolder(m_folder + "\\objects"))
        return false;
    // The objects are listed while the guard walks the site; the first question waits for it.
    m_listed = false;
    m_lister = std::thread([this] { ListObjects(); });
    return true;
}

void BaselineStore::ListObjects()
{
    std::unordered_set<std::string> objects, groups;
    WIN32_FIND_DATAW found;
    HANDLE groupSearch = FindFirstFileW(policy::WidePath(m_folder + "\\objects\\*").c_str(), &found);
    while (groupSearch != INVALID_HANDLE_VALUE) {
        std::string group;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.' &&
            policy::NarrowName(found.cFileName, group)) {
            const std::string folder = m_folder + "\\objects\\" + group;
            groups.insert(folder);
            WIN32_FIND_DATAW object;
            HANDLE objectSearch = FindFirstFileW(policy::WidePath(folder + "\\*").c_str(), &object);
            while (objectSearch != INVALID_HANDLE_VALUE) {
                std::string name;
                if (!(object.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && policy::NarrowName(object.cFileName, name)) {
                    if (name.size() == 64)
                        objects.insert(name);
                    else if (name.size() == 68 && name.compare(64, 4, ".tmp") == 0)   // a keep cut short
                        DeleteFileW(policy::WidePath(folder + "\\" + name).c_str());
                }
                if (!FindNextFileW(objectSearch, &object)) {
                    FindClose(objectSearch);
                    break;
                }
            }
        }
        if (!FindNextFileW(groupSearch, &found)) {
            FindClose(groupSearch);
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_objects.swap(objects);
        m_groups.swap(groups);
        m_listed = true;
    }
    m_written.notify_all();
}

std::string BaselineStore::ObjectPath(const Digest& digest) const
{
    const std::string hex = ToHex(digest);
    return m_folder + "\\objects\\" + hex.substr(0, 2) + "\\" + hex;
}

bool BaselineStore::Has(const Digest& digest) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_written.wait(lock, [this] { return m_listed; });
    return m_objects.count(ToHex(digest)) != 0;
}

bool BaselineStore::Keep(const std::string& path, Digest& digest, uint64_t& size, bool& copied)
{
    copied = false;
    HANDLE from = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (from == INVALID_HANDLE_VALUE)
        return false;
    // Hash first: most contents are in the store already, and then nothing is written.
    bool ok = HashAndCopy(from, nullptr, digest, size);
    if (ok && Claim(digest)) {
        ok = WriteObject(from, digest);
        Release(digest, ok);
        copied = ok;
    }
    CloseHandle(from);
    return ok;
}

bool BaselineStore::Claim(const Digest& digest)
{
    const std::string hex = ToHex(digest);
    std::unique_lock<std::mutex> lock(m_lock);
    m_written.wait(lock, [&] { return m_listed && m_writing.count(hex) == 0; });
    if (m_objects.count(hex))
        return false;
    m_writing.insert(hex);
    return true;
}

void BaselineStore::Release(const Digest& digest, bool written)
{
    const std::string hex = ToHex(digest);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_writing.erase(hex);
        if (written)
            m_objects.insert(hex);
    }
    m_written.notify_all();
}

bool BaselineStore::WriteObject(HANDLE from, const Digest& digest)
{
    const std::string object = ObjectPath(digest);
    // A group is made and locked once; asking again for every object cost more than its copy.
    const std::string group = ParentFolderOf(object);
    bool groupKnown;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        groupKnown = m_groups.count(group) != 0;
    }
    if (!groupKnown && MakeLockedFolder(group, false)) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_groups.insert(group);
    }
    const std::string temporary = object + ".tmp";
    HANDLE to = CreateFileW(policy::WidePath(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    Digest copiedDigest{};
    uint64_t copiedSize = 0;
    bool ok = to != INVALID_HANDLE_VALUE && HashAndCopy(from, to, copiedDigest, copiedSize);
    // The file changed while it was read: its first hash is not what was copied.
    ok = ok && copiedDigest == digest && RenameOpenFile(to, object);
    if (to != INVALID_HANDLE_VALUE)
        CloseHandle(to);
    if (!ok)
        DeleteFileW(policy::WidePath(temporary).c_str());
    return ok;
}

void BaselineStore::KeepAll(std::vector<KeepJob>& jobs, const std::function<void()>& progress)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t at = next++; at < jobs.size(); at = next++) {
            KeepJob& job = jobs[at];
            job.kept = Keep(job.path, job.digest, job.size, job.copied);
        }
    };
    const size_t helpers = std::min<size_t>(kKeepingThreads - 1, jobs.size() / 2);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    // This thread keeps files too, and tells its caller how far it is between them.
    size_t told = 0;
    for (size_t at = next++; at < jobs.size(); at = next++) {
        KeepJob& job = jobs[at];
        job.kept = Keep(job.path, job.digest, job.size, job.copied);
        if (at >= told + 64) {
            progress();
            told = at;
        }
    }
    for (std::thread& thread : threads)
        thread.join();
}

bool BaselineStore::IsOwnTemporary(const std::string& path) const { return m_temporaries.count(path) != 0; }

FileOutcome BaselineStore::Restore(const BaselineFile& file, const MonitoredRoot& root)
{
    // The baseline copy must still be what it was: a damaged one is never written over the site.
    Digest objectDigest{};
    uint64_t objectSize = 0;
    const std::string object = ObjectPath(file.hash);
    if (!HashFile(object, objectDigest, &objectSize) || objectDigest != file.hash)
        return Failed(FileFailure::DamagedBaseline);

    // Folders deleted with the file are made again, each inside the root and never through a link;
    // a backslash byte is always a separator in UTF-8.
    const std::string parent = ParentFolderOf(file.path);
    for (size_t at = root.Path().size() + 1; at <= parent.size();
         ++at) {
        if (at != parent.size() && parent[at] != '\\')
            continue;
        const std::string folder = parent.substr(0, at);
        const PathState state = LookAt(folder);
        if (state.kind == PathState::Link || state.kind == PathState::File)
            return Failed(FileFailure::OutsideRoot);
        if (state.kind == PathState::Absent)
            CreateDirectoryW(policy::WidePath(folder).c_str(), nullptr);
    }
    // The folder is held until the file is in place: it cannot be swapped for a link meanwhile.
    HeldFolder folder = HoldParentFolder(file.path);
    if (!folder)
        return Failed(FileFailure::Windows, GetLastError());
    if (!root.Holds(folder.Handle()))
        return Failed(FileFailure::OutsideRoot);

    const std::string temporary = file.path + ".qelFileMon-restore.tmp";
    m_temporaries.insert(temporary);
    HANDLE from = CreateFileW(policy::WidePath(object).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // Whatever stands at the temporary name (a planted link too) goes, then a new file is made.
    DeleteFileW(policy::WidePath(temporary).c_str());
    HANDLE to = CreateFileW(policy::WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    Digest written{};
    uint64_t size = 0;
    bool ok = from != INVALID_HANDLE_VALUE && to != INVALID_HANDLE_VALUE && HashAndCopy(from, to, written, size) &&
              written == file.hash;
    if (ok) {
        FILETIME lastWrite{static_cast<DWORD>(file.lastWrite), static_cast<DWORD>(file.lastWrite >> 32)};
        SetFileTime(to, nullptr, nullptr, &lastWrite);
    }
    DWORD error = ok ? 0 : GetLastError();
    if (from != INVALID_HANDLE_VALUE)
        CloseHandle(from);
    if (to != INVALID_HANDLE_VALUE)
        CloseHandle(to);
    // A site's reader (IIS) holding the file is waited out, like a busy rule list.
    for (int attempt = 0; ok && attempt < kReplaceAttempts; ++attempt) {
        if (MoveFileExW(policy::WidePath(temporary).c_str(), policy::WidePath(file.path).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            m_temporaries.erase(temporary);
            return FileOutcome{};
        }
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)
            break;
        Sleep(kReplacePauseMs);
    }
    DeleteFileW(policy::WidePath(temporary).c_str());
    m_temporaries.erase(temporary);
    return Failed(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? FileFailure::Busy : FileFailure::Windows,
                  error);
}

bool BaselineStore::Intact(const Digest& digest) const
{
    Digest actual{};
    return HashFile(ObjectPath(digest), actual) && actual == digest;
}

StoredState BaselineStore::ReadState() const
{
    auto read = [this](const char* name) {
        std::string text;
        return ReadSmallFile(m_folder + "\\" + name, text, (1ull << 31) - 1) ? std::optional<std::string>(text) : std::nullopt;
    };
    StoredState state;
    state.index = read(kIndexName);
    state.previousIndex = read(kPreviousIndexName);
    state.cleanStop = read(kCleanStopName);
    state.deploy = read(kDeployName);
    state.accept = read(kAcceptName);
    return state;
}

bool BaselineStore::SaveIndex(const std::string& text) const
{
    const std::string path = m_folder + "\\" + kIndexName;
    // A restart over an unchanged site finds the index as it would write it. Read into memory used
    // again: a large fresh buffer is slow to fill under Wine.
    std::string& stored = m_indexRead;
    if (ReadSmallFile(path, stored, (1ull << 31) - 1)) {
        if (stored == text)
            return true;
        // Only a whole index becomes the previous generation: a damaged one never pushes out the
        // generation the guard fell back to.
        if (IndexWhole(stored))
            MoveFileExW(policy::WidePath(path).c_str(), policy::WidePath(m_folder + "\\" + kPreviousIndexName).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    return ReplaceWholeFile(path.c_str(), text.data(), text.size()) == 1;
}

void BaselineStore::RecordCleanStop(const std::string& text) const
{
    const std::string path = m_folder + "\\" + kCleanStopName;
    ReplaceWholeFile(path.c_str(), text.data(), text.size());
}

void BaselineStore::ForgetStop() const { DeleteFileW(policy::WidePath(m_folder + "\\" + kCleanStopName).c_str()); }

void BaselineStore::ForgetAccept() const { DeleteFileW(policy::WidePath(m_folder + "\\" + kAcceptName).c_str()); }

void BaselineStore::ForgetDeploy() const { DeleteFileW(policy::WidePath(m_folder + "\\" + kDeployName).c_str()); }

} // namespace guard
