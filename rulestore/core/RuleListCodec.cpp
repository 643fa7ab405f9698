#include "RuleListCodec.h"

#include "ListText.h"
#include "Mbcs.h"
#include "RuleRecord.h"
#include "RuleStoreTexts.h"
#include "Scramble.h"
#include "ScrambleKey.h"

namespace {
bool FitsRecord(const CString& entry, int recordWidth)
{
    return !entry.IsEmpty() && entry.GetLength() <= MaxEntryLength(recordWidth);
}
}

CString DecodeRuleList(std::string plain, int recordWidth, const DriveDeviceTable* drives)
{
    if (plain.size() < static_cast<size_t>(recordWidth))
        return CString();
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());

    EntryList list;
    for (CString& entry : ParseRecords(plain, recordWidth)) {
        entry.Trim();
        if (entry.IsEmpty())
            continue;
        if (drives)
            ConvertToDriveForm(entry, *drives);
        list.Add(std::move(entry));
    }
    return JoinListText(list.Entries());
}

std::string EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives)
{
    EntryList list;
    for (CString& entry : SplitListLines(text)) {
        if (!FitsRecord(entry, recordWidth))
            continue;
        if (drives)
            ConvertToDeviceForm(entry, *drives);
        list.Add(std::move(entry));
    }

    std::string content;
    content.reserve(static_cast<size_t>(list.GetSize()) * static_cast<size_t>(recordWidth));
    for (int i = 0; i < list.GetSize(); ++i) {
        const CString& entry = list.Entries()[i];
        // Entries were trimmed when split; a device name may have made one too long.
        if (FitsRecord(entry, recordWidth))
            AppendRecord(entry, recordWidth, content);
    }
    if (content.empty())
        return kEmptyRuleFile;
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&content[0]), content.size());
    return content;
}

DirectoryCheck CheckMonitoredDirectories(const CString& text, const char* systemDriveRoot)
{
    CString lowerRoot(systemDriveRoot), upperRoot(systemDriveRoot);
    lowerRoot.MakeLower();
    upperRoot.MakeUpper();

    DirectoryCheck check;
    for (const CString& line : SplitListLines(text)) {
        const CString* root = line.Find(lowerRoot) >= 0 ? &lowerRoot
                            : line.Find(upperRoot) >= 0 ? &upperRoot
                            : nullptr;
        if (root) {
            check.verdict = DirectoryVerdict::OnSystemDrive;
            check.message.Format(kTextOnSystemDrive, root->GetString(), root->GetString());
            return check;
        }
        if (line.GetLength() < 3 || line[1] != ':' || line[2] != '\\') {
            check.verdict = DirectoryVerdict::BadFormat;
            check.message.Format(kTextBadDirectoryFormat, line.GetString());
            return check;
        }
    }
    return check;
}
