/*
 * Writes and reads the quarantine manifest and mends it against the files that are stored.
 * Escaping keeps tab and LF out of the text fields, so a line can be split on tabs and the
 * manifest on LF before anything is decoded. ParseManifest passes over lines that ParseRecord
 * rejects, and RepairManifest builds on it, adding a record for each stored id that no line names.
 * Everything works on texts and ids handed in; reading and writing the disk is left to the caller.
 */
#include "QuarantineManifest.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace guard {

namespace {

std::string Escaped(const std::string& field)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : field) {
        // Through unsigned char, because a plain char may be signed and b >> 4 would then index
        // below kHex. A tab becomes %09 and "%" becomes %25.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '%') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescaped(const std::string& field, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        // Both digits must be there: "%4" at the end of a field fails, while in "a%41" i is 1 and
        // i + 2 is 3, the last index, so it decodes to "aA". On failure out holds what was decoded
        // so far.
        if (i + 2 >= field.size())
            return false;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool Number(const std::string& text, uint64_t& value)
{
    // 19 digits always fit in 64 bits, so strtoull cannot overflow, and an id read here can still
    // be raised by one. value is untouched on failure.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

std::string FormatRecord(const QuarantineRecord& r)
{
    return std::to_string(r.id) + '\t' + Escaped(r.time) + '\t' + Escaped(r.mode) + '\t' + Escaped(r.list) + '\t' +
           Escaped(r.rule) + '\t' + Escaped(r.hash) + '\t' + std::to_string(r.size) + '\t' + Escaped(r.path) + '\n';
}

bool ParseRecord(const std::string& line, QuarantineRecord& record)
{
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        // Empty fields are kept, so a record with an empty hash still has its eight fields.
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    if (fields.size() != 8)
        return false;
    // Tested on the raw line, before unescaping: afterwards a decoded %C3 could not be told from a
    // byte that stood there as it was.
    record.codePage936 = false;
    for (char c : line)
        record.codePage936 = record.codePage936 || static_cast<unsigned char>(c) >= 0x80;
    // The fields are filled from left to right up to the first bad one, so after false the record
    // may be partly overwritten and is not to be used.
    return Number(fields[0], record.id) && Unescaped(fields[1], record.time) && Unescaped(fields[2], record.mode) &&
           Unescaped(fields[3], record.list) && Unescaped(fields[4], record.rule) && Unescaped(fields[5], record.hash) &&
           Number(fields[6], record.size) && Unescaped(fields[7], record.path) && !record.path.empty();
}

std::vector<QuarantineRecord> ParseManifest(const std::string& text, int* damaged)
{
    std::vector<QuarantineRecord> records;
    int bad = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without LF is still parsed here; at then goes past the size and ends the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        QuarantineRecord record;
        if (ParseRecord(line, record))
            records.push_back(std::move(record));
        else
            ++bad;
    }
    if (damaged)
        *damaged = bad;
    return records;
}

std::string StoredName(uint64_t id) { return std::to_string(id) + ".bin"; }

bool StoredId(const std::string& name, uint64_t& id)
{
    constexpr size_t kSuffix = 4;
    if (name.size() <= kSuffix || name.compare(name.size() - kSuffix, kSuffix, ".bin") != 0)
        return false;
    const std::string digits = name.substr(0, name.size() - kSuffix);
    // A leading zero is refused so that each id has one name only: "7.bin" gives 7, and "07.bin"
    // is not taken for the same file.
    return Number(digits, id) && id > 0 && digits[0] != '0';
}

ManifestRepair RepairManifest(const std::string& text, const std::vector<uint64_t>& storedIds)
{
    ManifestRepair repair;
    const bool cutShort = !text.empty() && text.back() != '\n';
    const size_t whole = cutShort ? text.rfind('\n') + 1 : text.size();   // npos + 1 is 0
    // Only the text up to the last LF is parsed, so a cut last line never reaches the damaged
    // count.
    repair.records = ParseManifest(text.substr(0, whole), &repair.damagedLines);
    std::set<uint64_t> named;
    for (const QuarantineRecord& record : repair.records) {
        named.insert(record.id);
        repair.nextId = std::max(repair.nextId, record.id + 1);
    }
    for (uint64_t id : storedIds) {
        repair.nextId = std::max(repair.nextId, id + 1);
        // insert succeeds only for an id not yet seen, which also passes over an id given twice in
        // storedIds. With records 3 and 5 and stored files 4, 5 and 8, the ids 4 and 8 are rebuilt
        // and nextId becomes 9.
        if (named.insert(id).second) {
            QuarantineRecord record;
            record.id = id;
            repair.records.push_back(record);
            repair.rebuilt.push_back(id);
        }
    }
    // Stable, so that records sharing an id keep their order from the manifest.
    std::stable_sort(repair.records.begin(), repair.records.end(),
                     [](const QuarantineRecord& a, const QuarantineRecord& b) { return a.id < b.id; });
    std::sort(repair.rebuilt.begin(), repair.rebuilt.end());
    repair.rewrite = cutShort || repair.damagedLines > 0 || !repair.rebuilt.empty();
    return repair;
}

} // namespace guard
