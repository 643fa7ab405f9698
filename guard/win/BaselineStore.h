// The protected copies: C:\OrviFileMon\Baseline\objects\<first two hex digits>\<sha-256>, one per
// content, shared by every file that holds it and kept across restarts; and the index beside them.
#pragma once
#include "BaselineIndex.h"
#include "GuardFiles.h"

#include <string>
#include <unordered_set>

namespace guard {

class BaselineStore {
public:
    explicit BaselineStore(std::string folder);

    // Makes the folders (locked like the install folder); false when they cannot be made.
    bool Prepare();

    bool Has(const Digest& digest) const;
    // Copies the file into the store and gives its hash and size; the copy is made only when no
    // object holds that content yet (copied tells whether it was).
    bool Keep(const std::string& path, Digest& digest, uint64_t& size, bool& copied);

    // Puts the baseline bytes back at path as the rule store writes a list: a temporary file in the
    // same folder, flushed, then renamed over the path, with the baseline's last write time. The
    // object is checked against its hash first; missing folders up from the root are made again.
    FileOutcome Restore(const BaselineFile& file, const MonitoredRoot& root);

    // The index of the last baseline, or an empty one.
    BaselineIndex LoadIndex() const;
    bool SaveIndex(const BaselineIndex& index) const;

    // Temporary files of restores that are being written: the watcher leaves them alone.
    bool IsOwnTemporary(const std::string& path) const;

private:
    std::string ObjectPath(const Digest& digest) const;

    std::string m_folder;
    std::unordered_set<std::string> m_objects;   // hex names present in the store
    std::unordered_set<std::string> m_temporaries;
};

} // namespace guard
