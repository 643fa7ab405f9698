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
    scratch.clear();
    if (convert(bytes, length, scratch)) {
        bytes = scratch.data();
        length = scratch.size();
    }
}
}

CString DecodeRuleList(std::string plain, int recordWidth, DeviceLetters* volumes)
{
    const size_t width = static_cast<size_t>(recordWidth);
    if (plain.size() < width)
        return CString();
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());

    std::string text;
    text.reserve(plain.size() / 4);
    KeptEntries kept(text);
    std::string scratch;
    for (size_t at = 0; plain.size() - at >= width; at += width) {
        const char* record = plain.data() + at;
        if (record[width - 3] != '\t' || record[width - 2] != '\r' || record[width - 1] != '\n')
            continue;
        const void* zero = std::memchr(record, '\0', width - 3);
        const char* entry = record;
        size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - record) : width - 3;
        Trim(entry, length);
        if (!length)
            continue;
        if (volumes)
            Convert(entry, length, scratch, [&](const char* b, size_t n, std::string& out) {
                return AppendDriveForm(b, n, *volumes, out);
            });
        const size_t hash = KeptEntries::Hash(entry, length);
        if (kept.Contains(entry, length, hash))
            continue;
        kept.Keep(text.size(), length, hash);
        text.append(entry, length);
        text += "\r\n";
    }
    return CString(std::move(text));
}

std::string EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives)
{
    std::string content;
    EncodeRuleList(text, recordWidth, drives, content);
    return content;
}

void EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives, std::string& content)
{
    const size_t maxLength = static_cast<size_t>(MaxEntryLength(recordWidth));
    const size_t width = static_cast<size_t>(recordWidth);
    const char* bytes = text.GetString();
    size_t lines = static_cast<size_t>(std::count(bytes, bytes + text.GetLength(), '\n')) + 1;
    content.clear();
    // Room for every line, up to what a file that can be read back holds.
    content.reserve(std::min(lines, kMaxRuleFileLength / width + 1) * width);
    KeptEntries kept(content);
    std::string scratch;
    ForEachListLine(text, [&](const char* entry, size_t length) {
        if (length > maxLength)
            return;
        if (drives)
            Convert(entry, length, scratch, [&](const char* b, size_t n, std::string& out) {
                return AppendDeviceForm(b, n, *drives, out);
            });
        Trim(entry, length);
        // A device name may have made the entry too long for its record; an equal entry later
        // in the list is just as long, so leaving this one out of the kept ones changes nothing.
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
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&content[0]), content.size());
}

DirectoryCheck CheckMonitoredDirectories(const CString& text, const char* systemDriveRoot)
{
    CString lowerRoot(systemDriveRoot), upperRoot(systemDriveRoot);
    lowerRoot.MakeLower();
    upperRoot.MakeUpper();

    DirectoryCheck check;
    ForEachListLine(text, [&](const char* line, size_t length) {
        if (check.verdict != DirectoryVerdict::Accepted)
            return;
        auto holds = [&](const CString& root) {
            return mbcs::FindAtBoundary(line, length, root.GetString(), root.Bytes().size()) != std::string::npos;
        };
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
