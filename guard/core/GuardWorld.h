// Everything the guard's passes ask of the machine: what stands at a path, the walks of the site,
// the baseline store, the quarantine, the guard's own state files, the clock and the log. The
// service implements it with Win32 (guard/win); the tests with a made-up site.
#pragma once
#include "BaselineIndex.h"
#include "FileOutcome.h"
#include "KeywordStream.h"
#include "ScanFile.h"
#include "QuarantineManifest.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace guard {

struct PathState {
    enum Kind { Absent, File, Directory, Link, Unknown } kind = Absent;   // Unknown: could not be looked at
    uint64_t size = 0;
    uint64_t lastWrite = 0;   // FILETIME
};

// What a walk saw of the tree, by folded path: served to the decisions instead of asking again.
struct Listing {
    std::unordered_map<std::string, PathState> states;
    std::vector<std::string> files;     // files and links, sorted
    std::vector<std::string> folders;   // folders that are not links, sorted
    std::vector<std::string> unlisted;  // folders that could not be listed
};

// Where the guard's log lines go besides the log file.
enum class GuardEvent { Action, WouldAct, Error };

// One file to take into the store: its hash and size as they were copied.
struct KeepJob {
    std::string path;
    Digest digest{};
    uint64_t size = 0;
    bool kept = false;
    bool copied = false;
};

// What the guard left behind when it last ran, read once at the start. A text is nullopt when its
// file is missing.
struct StoredState {
    std::optional<std::string> index;           // the baseline index
    std::optional<std::string> previousIndex;   // the generation before it
    std::optional<std::string> cleanStop;       // written when the guard stopped cleanly
    std::optional<std::string> deploy;          // written by unload.bat: the administrator deploys
    std::optional<std::string> accept;          // qelFileMonRules baseline accept: see AcceptRequest
};

class GuardWorld {
public:
    virtual ~GuardWorld() = default;

    // The decisions' eyes.
    virtual PathState Look(const std::string& path) = 0;
    // nullopt when the file could not be read to its end.
    virtual std::optional<Digest> Hash(const std::string& path) = 0;
    // The file's content judged by the keywords and the detector (policy::ScanFile).
    virtual policy::FileContent ReadContent(const std::string& path) = 0;

    // Walks of the site: every monitored root, or one folder and what lies below it.
    virtual Listing ListRoots(const std::function<void()>* progress) { (void)progress; return {}; }
    // The start's walk. Where the world watches folders one by one, it watches each before listing
    // it, so that whatever changes in a folder after its listing is told by its watch.
    virtual Listing StartWalk(const std::function<void()>* progress) { return ListRoots(progress); }
    virtual Listing ListTree(const std::string& folder) { (void)folder; return {}; }
    virtual bool IsEmptyFolder(const std::string& folder) { (void)folder; return false; }
    virtual bool RemoveFolder(const std::string& folder) { (void)folder; return false; }
    // A folder that appeared or came back: watched where watches do not see subfolders.
    virtual void Watch(const std::string& folder) { (void)folder; }

    // The baseline store.
    virtual bool StoreUsable() { return false; }
    virtual void Keep(std::vector<KeepJob>& jobs, const std::function<void()>& progress) { (void)jobs; (void)progress; }
    virtual bool HasObject(const Digest& digest) { (void)digest; return false; }
    // Whether the stored copy is there and its bytes still hash to its name.
    virtual bool ObjectIntact(const Digest& digest) { (void)digest; return false; }
    // Site files hashed on as many threads as pay: hashes[i] for paths[i] (nullopt: unreadable).
    virtual void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes)
    {
        hashes.clear();
        for (const std::string& path : paths)
            hashes.push_back(Hash(path));
    }
    virtual FileOutcome Restore(const BaselineFile& file) { (void)file; return {FileFailure::Windows, 0}; }
    virtual bool IsOwnTemporary(const std::string& path) { (void)path; return false; }

    // The quarantine: record gets its id, hash and size; then it is appended to the manifest.
    virtual FileOutcome Quarantine(const std::string& path, QuarantineRecord& record)
    {
        (void)path; (void)record;
        return {FileFailure::Windows, 0};
    }
    virtual bool AddToManifest(const QuarantineRecord& record) { (void)record; return false; }
    virtual std::string ManifestPath() { return std::string(); }

    // The guard's own state.
    virtual StoredState ReadState() { return {}; }
    // Replaces the index, the one it replaces kept as the previous generation.
    virtual bool SaveIndex(const std::string& text) { (void)text; return false; }
    virtual void ForgetStop() {}
    virtual void ForgetDeploy() {}
    virtual void ForgetAccept() {}
    virtual void RecordCleanStop(const std::string& text) { (void)text; }

    // Clock and records.
    virtual std::string Now() { return std::string(); }   // "YYYY-MM-DD HH:MM:SS", local
    virtual uint64_t Tick() { return 0; }                  // milliseconds
    virtual void Log(const std::string& line, GuardEvent kind) { (void)line; (void)kind; }

    // The guard's lines (log, events, status) are code page 936 and paths are UTF-8: a path as those
    // lines show it, a rule entry as they show it, and a rule entry as the manifest (UTF-8) keeps it.
    virtual std::string Shown(const std::string& path) { return path; }
    virtual std::string ShownEntry(const policy::RuleEntry& entry) { return std::string(entry.text); }
    virtual std::string EntryText(const policy::RuleEntry& entry) { return std::string(entry.text); }
};

} // namespace guard
