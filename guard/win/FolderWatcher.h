// Notifications of changes in the monitored folders: ReadDirectoryChangesW on every watched folder,
// overlapped, all completing on one port that one thread waits on.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace guard {

struct Notice {
    enum Kind { Added, Removed, Modified, RenamedOld, RenamedNew } kind;
    std::string path;   // full path
};

class FolderWatcher {
public:
    FolderWatcher();
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Watches a folder: with subtree its whole tree, else its own entries only.
    bool Watch(const std::string& folder, bool subtree);
    // Lets go of a folder's own watch (a watched folder cannot be removed); true when it had one.
    bool Unwatch(const std::string& folder);
    size_t Count() const { return m_watches.size(); }

    // Waits up to timeoutMs for the first notification, then takes every one that is ready. lost is
    // set when a watch could not keep up (its buffer overflowed) or ended: the tree must then be
    // compared whole.
    void Wait(DWORD timeoutMs, std::vector<Notice>& notices, bool& lost);

    // Makes a Wait on another thread return at once.
    void Wake();

private:
    struct Subscription;
    bool Arm(Subscription& watch);
    void Take(Subscription& watch, DWORD bytes, std::vector<Notice>& notices);

    HANDLE m_port;
    std::vector<std::unique_ptr<Subscription>> m_watches;
    // Cancelled watches whose last read has not completed yet: their buffers must live until then.
    std::vector<std::unique_ptr<Subscription>> m_retired;
};

// Whether a watch on a folder sees changes in its subfolders here (Windows does; Wine 8 does not):
// tried once in a scratch folder, which is removed again.
bool SubtreeNotificationsWork(const std::string& scratchFolder);

} // namespace guard
