/*
 * Checks the rule lists and gathers what it finds in one vector, in the order of the checks.
 * CheckRuleFiles takes the lists one by one: first the raw bytes, unmasked and cut into records of
 * fixed width, then the decoded entries with the tests that suit that kind of list. A list that is
 * missing or unreadable gets one finding and skips these tests. White lists are compared with
 * their monitored lists last, since that needs two lists at a time. Nothing is changed on disk,
 * and the volume facts come from the caller.
 */
#include "RuleChecks.h"

#include "Format.h"
#include "KeywordPieces.h"
#include "Mbcs.h"
#include "PathText.h"
#include "RuleChecksTexts.h"
#include "RuleRecord.h"
#include "ScrambleKey.h"


namespace rules {

namespace {

using policy::Format;
using policy::ListId;

// Types that run on the server: a white list that lets them be written lets a web shell in.
const char* const kScriptTypes[] = {"asp", "aspx", "asa", "asax", "cer", "cdx", "ashx", "asmx", "ascx", "php",
                                    "phtml", "php3", "php4", "php5", "jsp", "jspx", "cgi", "pl", "py", "shtml",
                                    "exe", "dll", "bat", "cmd", "com", "vbs", "config"};

// Holds a reference to the caller's vector, which must outlive it. The list argument is the index
// by which the caller later finds the file name.
class Findings {
public:
    explicit Findings(std::vector<Finding>& out) : m_out(out) {}
    void Error(int list, const std::string& message) { m_out.push_back({Severity::Error, list, message}); }
    void Warning(int list, const std::string& message) { m_out.push_back({Severity::Warning, list, message}); }

private:
    std::vector<Finding>& m_out;
};

// XOR with each key byte in turn equals XOR with all of them folded together, so one byte stands
// for the whole key. Key bytes 0x12 and 0x34, for example, fold to 0x26.
unsigned char ScrambleMask()
{
    unsigned char mask = 0;
    for (const char* c = kRuleScrambleKey; *c; ++c)
        mask = static_cast<unsigned char>(mask ^ static_cast<unsigned char>(*c));
    return mask;
}

// The last three bytes of a record must unmask to tab, carriage return and line feed. The width
// must be at least 3, or the indexes would wrap below zero.
bool HasTerminator(const unsigned char* record, size_t width, unsigned char mask)
{
    return (record[width - 3] ^ mask) == '\t' && (record[width - 2] ^ mask) == '\r' && (record[width - 1] ^ mask) == '\n';
}

// The records of the raw bytes, one by one: length, terminators, the mask, the zero byte.
void CheckRecords(int index, const ListToCheck& list, Findings& findings)
{
    const std::string& raw = list.raw;
    const size_t width = static_cast<size_t>(list.file->recordWidth);
    // A file without records has nothing to check here, and the fixed content of an empty rule
    // file must not be measured against the record width.
    if (raw.empty() || raw == kEmptyRuleFile)
        return;
    // A bad length does not end the check. With 250 bytes and a width of 100, the rest of 50 is
    // reported and the two whole records are still looked at.
    if (raw.size() % width != 0)
        findings.Error(index, Format(kTextBadLength, static_cast<int>(raw.size()), static_cast<int>(width),
                                        static_cast<int>(raw.size() % width)));
    const size_t records = raw.size() / width;
    if (records == 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const unsigned char mask = ScrambleMask();

    // Every record broken in the same way, and whole under one other mask: another key.
    const unsigned char other = static_cast<unsigned char>(bytes[width - 1] ^ '\n');
    // Equal masks mean the first record ends as it should, so there is no other key to look for.
    // Otherwise each record must fit the other mask before it is believed.
    bool otherMaskFits = other != mask;
    for (size_t r = 0; r < records && otherMaskFits; ++r)
        otherMaskFits = HasTerminator(bytes + r * width, width, other);
    if (otherMaskFits) {
        // One finding for the whole file takes the place of one broken terminator for each record.
        findings.Error(index, kTextOtherKey);
        return;
    }
    for (size_t r = 0; r < records; ++r) {
        const unsigned char* record = bytes + r * width;
        const int number = static_cast<int>(r + 1);
        if (!HasTerminator(record, width, mask)) {
            findings.Error(index, Format(kTextBrokenTerminator, number));
            // Where the end of the record is wrong, its contents cannot be relied on, so the
            // length tests are left out.
            continue;
        }
        size_t length = 0;
        // The entry ends at the first byte that unmasks to zero. The search stops before the three
        // terminator bytes, so reaching width - 3 means no zero byte was found.
        while (length < width - 3 && (record[length] ^ mask) != 0)
            ++length;
        if (length == width - 3)
            findings.Error(index, Format(kTextNoZeroByte, number));
        else if (length > static_cast<size_t>(MaxEntryLength(list.file->recordWidth)))
            findings.Error(index, Format(kTextEntryTooLong, number, static_cast<int>(length)));
        else if (length == 0)
            findings.Error(index, Format(kTextEmptyRecord, number));
    }
}

void CheckDuplicates(int index, const ListToCheck& list, Findings& findings)
{
    // Every trimmed entry of the file, the dropped second ones included.
    std::vector<std::string> all;
    // Unmasked in a copy, because the list is shared with the other checks. The raw bytes are used
    // since the decoded entries no longer hold the duplicates.
    std::string plain = list.raw;
    // Less than one whole record leaves no entry to compare.
    if (plain.size() < static_cast<size_t>(list.file->recordWidth))
        return;
    const unsigned char mask = ScrambleMask();
    for (char& c : plain)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ mask);
    ForEachRecordEntry(plain, list.file->recordWidth, [&](const char* entry, size_t length) {
        const std::string_view trimmed = policy::TrimSpace(std::string_view(entry, length));
        if (trimmed.empty())
            return;
        // Letter case and outer spaces do not count, so "ABC" and "abc " are duplicates. Only the
        // first of them is remembered, so three equal entries give two warnings.
        for (const std::string& earlier : all) {
            if (mbcs::CompareNoCase(earlier.data(), earlier.size(), trimmed.data(), trimmed.size()) == 0) {
                findings.Warning(index, Format(kTextDuplicate, std::string(trimmed).c_str()));
                return;
            }
        }
        all.emplace_back(trimmed);
    });
}

// Wants a plain letter, a colon and a backslash: "C:\" passes, while "C:" and "C:/site" do not.
bool IsDriveForm(const std::string& entry)
{
    return entry.size() >= 3 && entry[1] == ':' && entry[2] == '\\' &&
           ((entry[0] >= 'a' && entry[0] <= 'z') || (entry[0] >= 'A' && entry[0] <= 'Z'));
}

// The size is tested first, so that the comparison never reads past the end of a shorter text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && mbcs::CompareNoCase(text.data(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

// The device name an entry still in device form begins with, or "".
std::string DevicePrefix(const std::string& entry)
{
    static const std::string kDevice = "\\Device\\";
    if (!StartsWithNoCase(entry, kDevice))
        return std::string();
    size_t end = entry.find('\\', kDevice.size());
    // The result always ends in a backslash: "\Device\HarddiskVolume1\site" gives
    // "\Device\HarddiskVolume1\". Without it, HarddiskVolume1 would also match the start of
    // HarddiskVolume10.
    return end == std::string::npos ? entry + "\\" : entry.substr(0, end + 1);
}

// Each entry is in drive form, in device form or neither, and gets at most one finding. The
// monitored flag makes the test stricter: the system drive is refused and a path that is not full
// is an error, not a warning.
void CheckDirectories(int index, const ListToCheck& list, const VolumeFacts& volumes, bool monitored, Findings& findings)
{
    for (const std::string& entry : list.shown) {
        if (IsDriveForm(entry)) {
            if (monitored && StartsWithNoCase(entry, volumes.systemDriveRoot))
                findings.Error(index, Format(kTextOnSystemDrive, entry.c_str()));
            continue;
        }
        const std::string device = DevicePrefix(entry);
        if (device.empty()) {
            if (monitored)
                findings.Error(index, Format(kTextNotAFullPath, entry.c_str()));
            else
                findings.Warning(index, Format(kTextNotAFullPath, entry.c_str()));
            continue;
        }
        bool present = false;
        // Both names end in a backslash, so this prefix test compares whole device names.
        for (const std::string& known : volumes.devices)
            present = present || StartsWithNoCase(device, known);
        // An entry still in device form has no drive letter to show. The message tells a volume
        // that is present without a letter from one that is not there.
        findings.Warning(index, Format(present ? kTextVolumeWithoutLetter : kTextNoSuchVolume, entry.c_str()));
    }
}

// A keyword is judged by its longest piece, because one long piece is enough to make it selective.
// Pieces of 2 and 3 bytes give 3, which is below kShortestUsefulRule, so a warning follows.
void CheckKeywords(int index, const ListToCheck& list, Findings& findings)
{
    for (const std::string& keyword : list.shown) {
        size_t longest = 0;
        for (const std::string& piece : policy::KeywordPieces(keyword))
            longest = std::max(longest, piece.size());
        // No piece with any text in it means that the keyword holds nothing to search for.
        if (longest == 0)
            findings.Warning(index, Format(kTextKeywordOnlyStars, keyword.c_str()));
        else if (longest < kShortestUsefulRule)
            findings.Warning(index, Format(kTextKeywordTooShort, keyword.c_str(), static_cast<int>(kShortestUsefulRule)));
    }
}

void CheckNameRuns(int index, const ListToCheck& list, Findings& findings)
{
    for (const std::string& run : list.shown) {
        // The size is in bytes, so two double-byte characters already reach the limit of 4.
        if (run.size() < kShortestUsefulRule)
            findings.Warning(index, Format(kTextNameRunTooShort, run.c_str(), static_cast<int>(kShortestUsefulRule)));
    }
}

void CheckAllowedTypes(int index, const ListToCheck& list, Findings& findings)
{
    for (const std::string& entry : list.shown) {
        // Brought into one form before the comparison with the table, while the message shows the
        // entry as it stands in the list.
        const std::string type = policy::NormaliseType(entry);
        for (const char* script : kScriptTypes) {
            if (type == script)
                findings.Warning(index, Format(kTextScriptTypeAllowed, entry.c_str()));
        }
    }
}

// A white-list entry has an effect only below a monitored folder, so one that no root covers is
// reported. If the monitored list has no entries, each white-list entry is reported.
void CheckWhiteListInside(int index, const ListToCheck& whiteList, const ListToCheck& monitored, Findings& findings)
{
    for (const std::string& dir : whiteList.shown) {
        bool inside = false;
        for (const std::string& root : monitored.shown)
            inside = inside || policy::DirectoryCovers(policy::NormaliseDirectory(root), dir);
        if (!inside)
            findings.Warning(index, Format(kTextWhiteListOutside, dir.c_str(), monitored.file->name));
    }
}

} // namespace

// The position in the array is also the ListId and the index written into each finding, so the
// caller must fill the array in that order.
std::vector<Finding> CheckRuleFiles(const std::array<ListToCheck, policy::kListCount>& lists, const VolumeFacts& volumes)
{
    std::vector<Finding> out;
    Findings findings(out);
    for (int i = 0; i < policy::kListCount; ++i) {
        const ListToCheck& list = lists[static_cast<size_t>(i)];
        if (list.state == ListState::Missing) {
            findings.Warning(i, kTextMissing);
            continue;
        }
        if (list.state == ListState::Unreadable) {
            findings.Error(i, kTextUnreadable);
            continue;
        }
        CheckRecords(i, list, findings);
        CheckDuplicates(i, list, findings);
        const auto id = static_cast<ListId>(i);
        // Only lists that hold paths in device form get the folder checks; checkDirectories
        // decides whether the stricter rules for monitored folders apply.
        if (list.file->useDeviceNames == 1)
            CheckDirectories(i, list, volumes, list.file->checkDirectories == 1, findings);
        if (id == ListId::ScanKeywords)
            CheckKeywords(i, list, findings);
        if (id == ListId::RegularBlockedParts)
            CheckNameRuns(i, list, findings);
        if (id == ListId::StrictAllowedTypes || id == ListId::StrictAllowedDirTypes)
            CheckAllowedTypes(i, list, findings);
    }
    // Each white list is paired with the monitored list of its own mode. A pair is compared even
    // if one of the two was reported above as missing or unreadable.
    const std::pair<ListId, ListId> whiteLists[] = {{ListId::StrictAllowedDirs, ListId::StrictMonitoredDirs},
                                                     {ListId::RegularAllowedDirs, ListId::RegularMonitoredDirs},
                                                     {ListId::ScanAllowedPaths, ListId::ScanMonitoredDirs}};
    for (const auto& [white, monitored] : whiteLists)
        CheckWhiteListInside(static_cast<int>(white), lists[static_cast<size_t>(white)],
                             lists[static_cast<size_t>(monitored)], findings);
    return out;
}

} // namespace rules
