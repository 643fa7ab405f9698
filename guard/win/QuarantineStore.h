// C:\OrviFileMon\Quarantine: the files the guard takes away, each as <id>.bin, and the manifest that
// says what each was. No user, and no IIS identity, may read it: a quarantined web shell stays put.
#pragma once
#include "GuardFiles.h"
#include "QuarantineManifest.h"

#include <string>
#include <vector>

namespace guard {

class QuarantineStore {
public:
    explicit QuarantineStore(std::string folder);

    // Makes the folder; sets the manifest right beside the stored files (see RepairManifest) and
    // numbers on after the highest id of either. Gives what it had to set right, as log lines.
    std::vector<std::string> Prepare();

    // Moves the file (or the link itself) away: a rename within the volume when it can be, else a
    // copy that is flushed before the original is deleted. The record gets its id, and the hash and
    // size of the bytes that were stored (taken once no writer holds the stored file);
    // it is in the manifest once AddToManifest says so.
    FileOutcome Take(const std::string& path, const MonitoredRoot& root, QuarantineRecord& record);
    bool AddToManifest(const QuarantineRecord& record);

    // The manifest as it stands (damaged lines counted, not returned), and rewritten whole: the
    // caller holds the ManifestLock around both.
    std::vector<QuarantineRecord> Records(int* damaged = nullptr) const;
    bool RewriteManifest(const std::vector<QuarantineRecord>& records) const;

    const std::string& Folder() const { return m_folder; }
    std::string ManifestPath() const { return m_folder + "\\manifest.txt"; }
    std::string StoredPath(uint64_t id) const { return m_folder + "\\" + StoredName(id); }

private:
    std::string m_folder;
    uint64_t m_nextId = 1;
};

// The manifest's lock: held while a line is appended or the manifest is rewritten (purge, restore),
// by the guard and by qelFileMonRules alike. False when it could not be had within about 3 s.
class ManifestLock {
public:
    explicit ManifestLock(const std::string& folder);
    ~ManifestLock();
    ManifestLock(const ManifestLock&) = delete;
    ManifestLock& operator=(const ManifestLock&) = delete;
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

} // namespace guard
