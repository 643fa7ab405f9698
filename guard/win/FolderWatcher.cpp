/*
 * Turns overlapped directory reads into a flat list of notices. Watch opens a folder, ties it to
 * the completion port under its subscription's address and starts the first read; Wait takes the
 * completions, has Take decode each buffer, and starts the next read on the same subscription.
 * Unwatch only cancels, and Wait frees the subscription when its last completion arrives. The
 * lists of watches have no lock, so Watch, Unwatch and Wait must not overlap; Wake touches only
 * the port and may come from another thread.
 */
#include "FolderWatcher.h"

#include "Win32FileSystem.h"

#include <algorithm>

namespace guard {

namespace {
constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_ATTRIBUTES;
constexpr DWORD kSubtreeBuffer = 64 * 1024;   // the most a network share takes, and plenty locally
constexpr DWORD kFolderBuffer = 8 * 1024;     // one of many per-folder watches
}

// One watch with the memory its pending read writes to. It must stay at one address while a read
// is out, since both the port key and the system point into it; hence the unique_ptr in the lists.
struct FolderWatcher::Subscription {
    std::string folder;
    bool subtree;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped = {};
    std::vector<DWORD> buffer;   // DWORD-aligned, as the notifications must be
};

FolderWatcher::FolderWatcher() : m_port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)) {}

FolderWatcher::~FolderWatcher()
{
    // Each cancelled read still completes on the port: its buffer must live until it has.
    size_t pending = m_watches.size() + m_retired.size();
    for (auto& watch : m_watches)
        CancelIoEx(watch->handle, &watch->overlapped);
    // The retired ones were cancelled already.
    while (pending > 0) {
        DWORD bytes;
        ULONG_PTR key;
        OVERLAPPED* overlapped = nullptr;
        GetQueuedCompletionStatus(m_port, &bytes, &key, &overlapped, 1000);
        // A watch that could not be armed again in Wait has no read outstanding, so its completion
        // never comes: a second without a packet ends the loop instead of hanging the destructor.
        if (!overlapped && GetLastError() == WAIT_TIMEOUT)
            break;
        if (overlapped)
            --pending;
    }
    for (auto& watch : m_watches)
        CloseHandle(watch->handle);
    CloseHandle(m_port);
}

void FolderWatcher::Wake() { PostQueuedCompletionStatus(m_port, 0, 0, nullptr); }

bool FolderWatcher::Unwatch(const std::string& folder)
{
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        // A subtree watch is passed over even when the folder matches, so removing a folder never
        // ends the watch over a whole root.
        if ((*it)->subtree || (*it)->folder != folder)
            continue;
        // Cancelled while the handle is still open, then closed so that the folder can be removed.
        CancelIoEx((*it)->handle, &(*it)->overlapped);
        CloseHandle((*it)->handle);
        (*it)->handle = INVALID_HANDLE_VALUE;
        m_retired.push_back(std::move(*it));
        m_watches.erase(it);
        return true;
    }
    return false;
}

bool FolderWatcher::Arm(Subscription& watch)
{
    watch.overlapped = OVERLAPPED{};
    return ReadDirectoryChangesW(watch.handle, watch.buffer.data(), static_cast<DWORD>(watch.buffer.size() * sizeof(DWORD)),
                                 watch.subtree, kFilter, nullptr, &watch.overlapped, nullptr) != FALSE;
}

bool FolderWatcher::Watch(const std::string& folder, bool subtree)
{
    if (!m_port)
        return false;
    auto watch = std::make_unique<Subscription>();
    watch->folder = folder;
    watch->subtree = subtree;
    watch->buffer.resize((subtree ? kSubtreeBuffer : kFolderBuffer) / sizeof(DWORD));
    // Never through a link: a watched folder is the folder itself.
    watch->handle = CreateFileW(policy::WidePath(folder).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (watch->handle == INVALID_HANDLE_VALUE)
        return false;
    // The key is the heap address, which stays the same when the pointer moves into the list. When
    // Arm fails no read is pending, so the subscription can be freed at once.
    if (!CreateIoCompletionPort(watch->handle, m_port, reinterpret_cast<ULONG_PTR>(watch.get()), 0) || !Arm(*watch)) {
        CloseHandle(watch->handle);
        return false;
    }
    m_watches.push_back(std::move(watch));
    return true;
}

void FolderWatcher::Take(Subscription& watch, DWORD bytes, std::vector<Notice>& notices)
{
    const char* at = reinterpret_cast<const char*>(watch.buffer.data());
    const char* end = at + bytes;
    while (at + sizeof(FILE_NOTIFY_INFORMATION) <= end) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
        // The name has no terminator and its length is in bytes: 18 bytes are 9 characters.
        std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
        std::string narrow;
        if (policy::NarrowName(name.c_str(), narrow)) {
            Notice notice;
            switch (info->Action) {
            case FILE_ACTION_ADDED: notice.kind = Notice::Added; break;
            case FILE_ACTION_REMOVED: notice.kind = Notice::Removed; break;
            case FILE_ACTION_RENAMED_OLD_NAME: notice.kind = Notice::RenamedOld; break;
            case FILE_ACTION_RENAMED_NEW_NAME: notice.kind = Notice::RenamedNew; break;
            default: notice.kind = Notice::Modified; break;
            }
            notice.path = watch.folder + (watch.folder.back() == '\\' ? "" : "\\") + narrow;
            notices.push_back(std::move(notice));
        }
        if (!info->NextEntryOffset)
            break;
        at += info->NextEntryOffset;
    }
}

void FolderWatcher::Wait(DWORD timeoutMs, std::vector<Notice>& notices, bool& lost)
{
    DWORD wait = timeoutMs;
    for (;;) {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        const BOOL ok = GetQueuedCompletionStatus(m_port, &bytes, &key, &overlapped, wait);
        // A timeout and a packet from Wake both arrive without an OVERLAPPED, so either one ends
        // the call.
        if (!overlapped)
            return;   // nothing more for now
        // Only the first packet is waited for; those already queued are then drained without
        // delay.
        wait = 0;
        Subscription* watch = reinterpret_cast<Subscription*>(key);
        // Retired watches are looked up before the result is judged: their cancelled read
        // completes as a failure, which would otherwise count as lost and force a comparison of
        // the whole tree.
        auto retired = std::find_if(m_retired.begin(), m_retired.end(), [&](const auto& r) { return r.get() == watch; });
        if (retired != m_retired.end()) {
            m_retired.erase(retired);
            continue;
        }
        if (!ok) {
            // The folder went away, or the watch broke: drop it, and compare the whole tree.
            lost = true;
            for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
                if (it->get() == watch) {
                    CloseHandle(watch->handle);
                    m_watches.erase(it);
                    break;
                }
            }
            continue;
        }
        if (bytes == 0)
            lost = true;   // more happened than the buffer held
        else
            Take(*watch, bytes, notices);
        // Armed only after Take is done with the buffer, because the next read fills the same one.
        // Windows keeps the changes made in between for the open handle.
        if (!Arm(*watch))
            lost = true;
    }
}

bool SubtreeNotificationsWork(const std::string& scratchFolder)
{
    const std::string sub = scratchFolder + "\\sub";
    const std::string file = sub + "\\probe.txt";
    const std::string marker = scratchFolder + "\\marker.txt";
    auto create = [](const std::string& path) {
        HANDLE created = CreateFileW(policy::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE)
            CloseHandle(created);
    };
    CreateDirectoryW(policy::WidePath(scratchFolder).c_str(), nullptr);
    CreateDirectoryW(policy::WidePath(sub).c_str(), nullptr);
    bool seen = false, markerSeen = false;
    {
        // The inner block destroys the watcher, and with it the handle on the scratch folder,
        // before the folders are removed below.
        FolderWatcher watcher;
        if (watcher.Watch(scratchFolder, true)) {
            // One watch reports in order: once the marker, made second, has come, the file in the
            // subfolder would have come before it. Without it the answer took the whole second.
            create(file);
            create(marker);
            const ULONGLONG until = GetTickCount64() + 1000;
            while (!seen && !markerSeen && GetTickCount64() < until) {
                std::vector<Notice> notices;
                bool lost = false;
                watcher.Wait(100, notices, lost);
                for (const Notice& notice : notices) {
                    seen = seen || notice.path == file;
                    markerSeen = markerSeen || notice.path == marker;
                }
            }
        }
    }
    DeleteFileW(policy::WidePath(file).c_str());
    DeleteFileW(policy::WidePath(marker).c_str());
    RemoveDirectoryW(policy::WidePath(sub).c_str());
    RemoveDirectoryW(policy::WidePath(scratchFolder).c_str());
    // Also false when the watch could not be set or nothing came within the second; the caller
    // then watches every folder by itself.
    return seen;
}

} // namespace guard
