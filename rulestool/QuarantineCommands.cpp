// quarantine list, restore and purge: what the guard took away.
#include "Commands.h"
#include "GuardTexts.h"
#include "JsonLine.h"
#include "ProductFacts.h"
#include "QuarantineManifest.h"
#include "QuarantineStore.h"
#include "Sha256.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <ctime>

namespace rules {

namespace {

guard::QuarantineStore Store() { return guard::QuarantineStore(product::kQuarantineFolder); }

// Asks for the attributes without opening the file. A failure of any kind, a refused access
// included, counts as not there.
bool Exists(const std::string& path) { return GetFileAttributesW(policy::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// An unknown mode gives an empty title, never null, because the result goes straight into a %s of
// the list line.
const char* ModeTitle(const std::string& mode)
{
    return mode == "strict" ? kTextStrict : mode == "regular" ? kTextRegular : mode == "keyword" ? kTextKeyword : "";
}

// Seconds since 1970 of "YYYY-MM-DD HH:MM:SS" in local time; 0 when it is not such a time.
time_t TimeOf(const std::string& text)
{
    std::tm t{};
    // All six numbers must be read; a text that stops after the date yields 3 and is turned away.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
        return 0;
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // A negative value lets mktime work out whether daylight saving time held at that moment; 0
    // would shift summer times by an hour.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Hashes the file in blocks, so that its size does not matter for memory, and compares the result
// with the recorded hash in text form. A file that cannot be opened is never the same.
bool SameContent(const std::string& path, const std::string& hash)
{
    // Sharing for reading only keeps others from writing to the file while it is being hashed.
    HANDLE file = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<char> buffer(1 << 20);
    guard::Sha256 sha;
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        sha.Update(buffer.data(), got);
    CloseHandle(file);
    // A record without a hash has nothing to compare with, so the file is then accepted as it is.
    return hash.empty() || guard::ToHex(sha.Final()) == hash;
}

// Shows the manifest's records and takes no lock, as it changes nothing. The exit code tells of
// damaged manifest lines, not of stored files that are gone.
int List(const ToolCommand& command, Console& console)
{
    const guard::QuarantineStore store = Store();
    int damaged = 0;
    const auto records = store.Records(&damaged);
    for (const guard::QuarantineRecord& r : records) {
        // A record can outlive its stored file, so presence is looked up for each one and shown
        // beside it.
        const bool present = Exists(store.StoredPath(r.id));
        if (command.json) {
            console.Out(JsonLine()
                            .Add("id", static_cast<int64_t>(r.id))
                            .Add("time", r.time)
                            .Add("mode", r.mode)
                            .Add("list", policy::Shown(r.list))
                            .Add("entry", policy::Shown(r.rule))
                            .Add("sha256", r.hash)
                            .Add("size", static_cast<int64_t>(r.size))
                            .Add("path", policy::Shown(r.path))
                            .Add("stored", present)
                            .Text());
            continue;
        }
        console.Out(Format(kTextQuarantineLine, static_cast<unsigned long long>(r.id), r.time.c_str(), ModeTitle(r.mode),
                           policy::Shown(r.path).c_str(), policy::Shown(r.list).c_str(), policy::Shown(r.rule).c_str(), static_cast<unsigned long long>(r.size)) +
                    (present ? "" : kTextQuarantineGone));
    }
    if (!command.json)
        console.Out(Format(kTextQuarantineCount, static_cast<int>(records.size())));
    // This goes to the error output, which leaves the standard output in JSON mode with nothing
    // but record objects.
    if (damaged)
        console.Err(Format(kTextManifestDamaged, damaged));
    return damaged ? kExitFindings : kExitClean;
}

// Works in a fixed order: lock, copy to the target, check the copy, rewrite the manifest, delete
// the stored file. Until the manifest is rewritten, a failure leaves the record and the stored
// file as they were.
int Restore(const ToolCommand& command, Console& console)
{
    const guard::QuarantineStore store = Store();
    // Held until the function returns, so the records read below are still current when they are
    // written back.
    guard::ManifestLock lock(store.Folder());
    if (!lock.Held()) {
        console.Err(kTextManifestBusy);
        return kExitError;
    }
    auto records = store.Records();
    for (auto it = records.begin(); it != records.end(); ++it) {
        // The number is compared as text, so 07 does not find record 7, and an operand that is no
        // number simply matches nothing.
        if (std::to_string(it->id) != command.operands[0])
            continue;
        // A record rebuilt from a stored file has no place to go back to.
        if (command.to.empty() && it->path == guard::kTextUnknownPath) {
            console.Err(Format(kTextRestoreNeedsTo, command.operands[0].c_str()));
            return kExitError;
        }
        const std::string to = command.to.empty() ? it->path : FullPath(command.to);
        const std::string from = store.StoredPath(it->id);
        // Nothing is ever written over: a file standing at the place stays.
        if (!CopyFileW(policy::WidePath(from).c_str(), policy::WidePath(to).c_str(), TRUE)) {
            // Taken at once, because the formatting and console calls that follow could change the
            // thread's last error.
            const DWORD error = GetLastError();
            console.Err(error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Format(kTextRestoreTargetExists, policy::Shown(to).c_str())
                                                                                      : Format(kTextRestoreFailed, policy::Shown(to).c_str(), static_cast<unsigned long>(error)));
            return kExitError;
        }
        // The copy is hashed, not the stored file, so damage in the store and damage during
        // copying are both caught.
        if (!SameContent(to, it->hash)) {
            // The copy above succeeds only where no file stood before, so what is deleted here is
            // the tool's own new file.
            DeleteFileW(policy::WidePath(to).c_str());
            console.Err(Format(kTextRestoreDamaged, policy::Shown(from).c_str()));
            return kExitError;
        }
        // Kept as a copy because the erase on the next line ends the life of the record that the
        // iterator points to.
        const std::string original = it->path;
        records.erase(it);
        // All or nothing: the stored copy goes only once the manifest no longer names it.
        if (!store.RewriteManifest(records)) {
            // The record is still in the manifest on disk, so the new copy is removed and the
            // quarantine stays as it was.
            DeleteFileW(policy::WidePath(to).c_str());
            console.Err(kTextManifestBusy);
            return kExitError;
        }
        DeleteFileW(policy::WidePath(from).c_str());
        console.Out(Format(kTextRestored, policy::Shown(command.operands[0]).c_str(), policy::Shown(to).c_str()));
        // Shown only when the file went back to its recorded place, spelled in exactly the same
        // way.
        if (to == original)
            console.Out(kTextRestoredMayReturn);
        return kExitClean;
    }
    console.Err(Format(kTextNoSuchQuarantine, policy::Shown(command.operands[0]).c_str()));
    return kExitError;
}

// Splits the records by age, writes back those to keep and then deletes the files of the others.
// The lock covers reading and rewriting, so no record added in between is lost.
int Purge(const ToolCommand& command, Console& console)
{
    const guard::QuarantineStore store = Store();
    guard::ManifestLock lock(store.Folder());
    if (!lock.Held()) {
        console.Err(kTextManifestBusy);
        return kExitError;
    }
    // A day counts as 86400 seconds, so 30 days put the limit 2592000 seconds before now.
    const time_t before = std::time(nullptr) - static_cast<time_t>(command.olderThanDays) * 86400;
    std::vector<guard::QuarantineRecord> kept;
    std::vector<uint64_t> purged;
    for (const guard::QuarantineRecord& record : store.Records()) {
        const time_t when = TimeOf(record.time);
        // A record whose time cannot be read has no known age and is kept. A record exactly at the
        // limit is purged.
        if (when == 0 || when > before)
            kept.push_back(record);
        else
            purged.push_back(record.id);
    }
    // As with a restore: the manifest first, then the stored copies it no longer names.
    if (!purged.empty() && !store.RewriteManifest(kept)) {
        console.Err(kTextManifestBusy);
        return kExitError;
    }
    // With nothing to purge the manifest was left alone and this loop does nothing; the summary
    // then reports 0 purged.
    for (uint64_t id : purged)
        DeleteFileW(policy::WidePath(store.StoredPath(id)).c_str());
    console.Out(Format(kTextPurged, static_cast<int>(purged.size()), static_cast<int>(kept.size())));
    return kExitClean;
}

} // namespace

// One entry point for the three quarantine verbs; any other verb is answered as wrong usage.
int RunQuarantine(const ToolCommand& command, Console& console)
{
    switch (command.verb) {
    case Verb::QuarantineList: return List(command, console);
    case Verb::QuarantineRestore: return Restore(command, console);
    case Verb::QuarantinePurge: return Purge(command, console);
    default: return kExitUsage;
    }
}

} // namespace rules
