// The quarantine's manifest: one line per file the guard took away, with where it was, when, under
// which mode and rule, and its hash and size. The guard appends; qelFileMonRules lists, restores and
// purges. Fields are tab-separated UTF-8 texts, each byte outside printable ASCII and "%" written as
// %XX, so that a line is plain ASCII and every path comes back exactly. A line of the earlier release
// held its texts in code page 936 as they were (only tab, CR, LF and "%" escaped): a byte above 0x7F
// standing in a line tells such a line, and its record says so.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace guard {

struct QuarantineRecord {
    uint64_t id = 0;            // the stored file is Quarantine\<id>.bin
    std::string time;           // "YYYY-MM-DD HH:MM:SS", local
    std::string mode;           // "strict", "regular" or "keyword"
    std::string list;           // the rule file of the deciding entry
    std::string rule;           // the deciding entry
    std::string hash;           // SHA-256 in hex, or "" for a link
    uint64_t size = 0;
    std::string path;           // where it was
    bool codePage936 = false;   // an earlier release's line: the texts are code page 936, not UTF-8
};

std::string FormatRecord(const QuarantineRecord& record);   // one line, LF ended
// False for a line that is not a record.
bool ParseRecord(const std::string& line, QuarantineRecord& record);
// Every record of the manifest; damaged lines are skipped and counted.
std::vector<QuarantineRecord> ParseManifest(const std::string& text, int* damaged = nullptr);
std::string StoredName(uint64_t id);   // "<id>.bin"
// The id of a stored file's name ("<id>.bin"), or false for another name.
bool StoredId(const std::string& name, uint64_t& id);

// The manifest read beside the files the quarantine holds. Numbering goes on after the highest id
// either names; a stored file the manifest does not name gets a record of its own (hash and size to
// be filled from its bytes, path unknown); damaged lines are dropped and counted. A last line cut
// short by a crash in the middle of an append is dropped without counting: its file, if it was
// stored, is rebuilt like any other.
struct ManifestRepair {
    std::vector<QuarantineRecord> records;   // by id
    std::vector<uint64_t> rebuilt;           // ids of the records made from stored files
    int damagedLines = 0;
    bool rewrite = false;                    // the manifest is to be written again from records
    uint64_t nextId = 1;
};
ManifestRepair RepairManifest(const std::string& text, const std::vector<uint64_t>& storedIds);

} // namespace guard
