/*
 * List text and scrambled file content are converted into each other here, and monitored
 * directories are checked. Both decoders unscramble the whole content, walk its records, trim the
 * entries and drop repeats; DecodeRuleList joins them into text, in drive form if asked, while
 * DecodeRuleEntries leaves them as stored and counts damage. EncodeRuleList goes the other way and
 * scrambles only once the last record is written. Entries travel as pointer and length, pointing
 * into the source or into a scratch string.
 */
#include "RuleListCodec.h"

#include "ListText.h"
#include "Mbcs.h"
#include "RuleRecord.h"
#include "RuleStoreTexts.h"
#include "Scramble.h"
#include "ScrambleKey.h"

#include <algorithm>
#include <cstring>

namespace {

void Trim(const char*& bytes, size_t& length)
{
    while (length && mbcs::IsAsciiSpace(static_cast<unsigned char>(bytes[0])))
        ++bytes, --length;
    while (length && mbcs::IsAsciiSpace(static_cast<unsigned char>(bytes[length - 1])))
        --length;
}

// The entry as converted into scratch, or as it stands when there was nothing to convert.
template <typename Converter>
void Convert(const char*& bytes, size_t& length, std::string& scratch, Converter convert)
{
    // Clearing first means bytes must not already point into scratch. After a conversion they do,
    // and stay valid until the next call with the same scratch.
    scratch.clear();
    if (convert(bytes, length, scratch)) {
        bytes = scratch.data();
        length = scratch.size();
    }
}
}

CString DecodeRuleList(std::string plain, int recordWidth, DeviceLetters* volumes)
{
    if (plain.size() < static_cast<size_t>(recordWidth))
        return CString();
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());

    std::string text;
    text.reserve(plain.size() / 4);
    KeptEntries kept(text);
    kept.Reserve(plain.size() / static_cast<size_t>(recordWidth));
    std::string scratch;
    ForEachRecordEntry(plain, recordWidth, [&](const char* entry, size_t length) {
        Trim(entry, length);
        if (!length)
            return;
        // Conversion comes before the hash so that d:\x and the same directory in device form
        // count as one entry.
        if (volumes)
            Convert(entry, length, scratch, [&](const char* b, size_t n, std::string& out) {
                return AppendDriveForm(b, n, *volumes, out);
            });
        const size_t hash = KeptEntries::Hash(entry, length);
        if (kept.Contains(entry, length, hash))
            return;
        // text.size() is where the append below puts the entry; Keep stores the number without
        // reading the buffer.
        kept.Keep(text.size(), length, hash);
        text.append(entry, length);
        text += "\r\n";
    });
    return CString(std::move(text));
}

// The state is set to Empty or Loaded only, and a short broken file comes out as Empty with one
// damaged record. A repeated entry is dropped without counting as damage.
DecodedRuleList DecodeRuleEntries(std::string plain, int recordWidth)
{
    DecodedRuleList list;
    if (plain.size() < static_cast<size_t>(recordWidth)) {
        // The one-space file is the empty list; any other short file is a broken record.
        list.damagedRecords = plain.empty() || plain == kEmptyRuleFile ? 0 : 1;
        return list;
    }
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());
    std::string kept;   // the entries one after another, for the de-duplication
    KeptEntries seen(kept);
    seen.Reserve(plain.size() / static_cast<size_t>(recordWidth));
    const int skipped = ForEachRecordEntry(plain, recordWidth, [&](const char* entry, size_t length) {
        Trim(entry, length);
        if (!length) {
            ++list.damagedRecords;
            return;
        }
        const size_t hash = KeptEntries::Hash(entry, length);
        if (seen.Contains(entry, length, hash))
            return;
        seen.Keep(kept.size(), length, hash);
        kept.append(entry, length);
        list.entries.emplace_back(entry, length);
    });
    // Blank records were already counted during the walk, hence the addition.
    list.damagedRecords += skipped;
    if (!list.entries.empty())
        list.state = ListState::Loaded;
    return list;
}

std::string EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives)
{
    std::string content;
    EncodeRuleList(text, recordWidth, drives, content);
    return content;
}

void EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives, std::string& content,
                    std::vector<std::string>* tooLong)
{
    const size_t maxLength = static_cast<size_t>(MaxEntryLength(recordWidth));
    const size_t width = static_cast<size_t>(recordWidth);
    const char* bytes = text.GetString();
    // Only an estimate for reserving memory: text split by CR alone has more lines than this, and
    // both containers grow as needed.
    size_t lines = static_cast<size_t>(std::count(bytes, bytes + text.GetLength(), '\n')) + 1;
    content.clear();
    // Room for every line, up to what a file that can be read back holds.
    content.reserve(std::min(lines, kMaxRuleFileLength / width + 1) * width);
    KeptEntries kept(content);
    kept.Reserve(std::min(lines, kMaxRuleFileLength / width + 1));
    std::string scratch;
    ForEachListLine(text, [&](const char* entry, size_t length) {
        // Conversion may move entry into scratch, so the typed form is remembered for the tooLong
        // report.
        const char* typed = entry;
        const size_t typedLength = length;
        if (length > maxLength) {
            if (tooLong)
                tooLong->emplace_back(typed, typedLength);
            return;
        }
        if (drives)
            Convert(entry, length, scratch, [&](const char* b, size_t n, std::string& out) {
                return AppendDeviceForm(b, n, *drives, out);
            });
        Trim(entry, length);
        // A device name may have made the entry too long for its record; an equal entry later
        // in the list is just as long, so leaving this one out of the kept ones changes nothing.
        if (length > maxLength && tooLong)
            tooLong->emplace_back(typed, typedLength);
        if (!length || length > maxLength)
            return;
        const size_t hash = KeptEntries::Hash(entry, length);
        if (kept.Contains(entry, length, hash))
            return;
        kept.Keep(content.size(), length, hash);
        AppendRecord(entry, length, recordWidth, content);
    });
    if (content.empty()) {
        content = kEmptyRuleFile;
        return;
    }
    // Done last, because Contains compares new entries with the plain bytes in content.
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&content[0]), content.size());
}

// Expects lines in drive form: \Device\HarddiskVolume2\x is refused as BadFormat. An empty list is
// accepted.
DirectoryCheck CheckMonitoredDirectories(const CString& text, const char* systemDriveRoot)
{
    CString lowerRoot(systemDriveRoot), upperRoot(systemDriveRoot);
    lowerRoot.MakeLower();
    upperRoot.MakeUpper();

    DirectoryCheck check;
    ForEachListLine(text, [&](const char* line, size_t length) {
        // The walk cannot be stopped early, so lines after the first refused one are passed over.
        if (check.verdict != DirectoryVerdict::Accepted)
            return;
        auto holds = [&](const CString& root) {
            return mbcs::FindAtBoundary(line, length, root.GetString(), root.Bytes().size()) != std::string::npos;
        };
        // The root counts anywhere in the line, not just at its start, and is looked for before
        // the format is judged.
        const CString* root = holds(lowerRoot) ? &lowerRoot : holds(upperRoot) ? &upperRoot : nullptr;
        if (root) {
            check.verdict = DirectoryVerdict::OnSystemDrive;
            check.message.Format(kTextOnSystemDrive, root->GetString(), root->GetString());
        } else if (length < 3 || line[1] != ':' || line[2] != '\\') {
            check.verdict = DirectoryVerdict::BadFormat;
            check.message.Format(kTextBadDirectoryFormat, CString(line, static_cast<int>(length)).GetString());
        }
    });
    return check;
}
