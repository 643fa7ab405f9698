// The protected copies: C:\OrviFileMon\Baseline\objects\<first two hex digits>\<sha-256>, one per
// content, shared by every file that holds it and kept across restarts; and the index beside them.
#pragma once
#include "BaselineIndex.h"
#include "GuardFiles.h"
#include "GuardWorld.h"
#include "IndexFile.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace guard {

class BaselineStore {
public:
    explicit BaselineStore(std::string folder);
    ~BaselineStore();
    BaselineStore(const BaselineStore&) = delete;
    BaselineStore& operator=(const BaselineStore&) = delete;

    // Makes the folders (locked like the install folder), then lists the objects in them on a
    // thread of its own; false when the folders cannot be made.
    bool Prepare();

    bool Has(const Digest& digest) const;
    // Copies the file into the store and gives its hash and size; the copy is made only when no
    // object holds that content yet (copied tells whether it was).
    bool Keep(const std::string& path, Digest& digest, uint64_t& size, bool& copied);

    // Keeps every job's file as Keep does, several at once; progress is called now and then.
    void KeepAll(std::vector<KeepJob>& jobs, const std::function<void()>& progress);

    // Puts the baseline bytes back at path as the rule store writes a list: a temporary file in the
    // same folder, flushed, then renamed over the path, with the baseline's last write time. The
    // object is checked against its hash first; missing folders up from the root are made again.
    FileOutcome Restore(const BaselineFile& file, const MonitoredRoot& root);

    // Whether the object is there and its bytes still hash to its name.
    bool Intact(const Digest& digest) const;

    // The index, its previous generation and the stop records, as GuardWorld::ReadState gives them.
    StoredState ReadState() const;
    // Replaces the index atomically; the one it replaces, when whole, becomes the previous generation.
    bool SaveIndex(const std::string& text) const;
    // The stop records: a clean stop, and unload.bat's word that the administrator deploys.
    void RecordCleanStop(const std::string& text) const;
    void ForgetStop() const;
    void ForgetDeploy() const;
    void ForgetAccept() const;
    // Where qelFileMonRules baseline accept leaves its request (see AcceptRequest).
    std::string AcceptPath() const { return m_folder + "\\accept.txt"; }

    // Temporary files of restores that are being written: the watcher leaves them alone.
    bool IsOwnTemporary(const std::string& path) const;

private:
    void ListObjects();
    std::string ObjectPath(const Digest& digest) const;
    // True when this thread is to write the object: not in the store, and no other thread writing
    // it (one that is, is waited for: then the object is there, or its writer failed).
    bool Claim(const Digest& digest);
    void Release(const Digest& digest, bool written);
    // The object from the file, flushed, then named: never a half-written object under its name.
    bool WriteObject(HANDLE from, const Digest& digest);

    std::string m_folder;
    mutable std::mutex m_lock;   // over the sets below, while files are kept at once
    mutable std::condition_variable m_written;
    std::thread m_lister;
    bool m_listed = true;   // the sets hold what the folders hold
    std::unordered_set<std::string> m_objects;   // hex names present in the store
    std::unordered_set<std::string> m_writing;   // being written by a thread now
    std::unordered_set<std::string> m_groups;    // group folders known to stand
    std::unordered_set<std::string> m_temporaries;
    mutable std::string m_indexRead;   // SaveIndex's read of the index it replaces
};

} // namespace guard
