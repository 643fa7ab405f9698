/*
 * Turns rule list files into list text and list text into rule list files. A load reads the bytes
 * and passes them to the decoder. A save first builds the complete file content in memory, where a
 * list can still be refused, and only then replaces the file, so a refused list leaves the disk
 * alone. SaveRuleList joins these two halves and shows the message box; the halves themselves hand
 * their reason back in a CString.
 */
#include "RuleList.h"

#include "AfxMessageBox.h"
#include "RuleListCodec.h"
#include "RuleRecord.h"
#include "RuleStoreTexts.h"
#include "VolumeDevices.h"
#include "WholeFile.h"

#include <windows.h>

#include <cstring>

namespace {
bool IsUsablePath(const char* path)
{
    // MAX_PATH counts the closing zero, so 259 characters is the longest path accepted.
    if (!path)
        return false;
    size_t length = std::strlen(path);
    return length > 0 && length < MAX_PATH;
}

// A width of 5 leaves one byte for the entry and 260 leaves 256; the lower bound also keeps the
// division in MaxReadableEntries away from zero.
bool IsUsableWidth(int recordWidth) { return recordWidth >= kMinRecordWidth && recordWidth <= kMaxRecordWidth; }

void ShowNotice(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

bool GetSystemDriveRoot(char (&root)[4])
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryA(folder, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written. The folder must also
    // start like "C:\", because its first three characters become the root.
    if (length == 0 || length >= MAX_PATH || folder[1] != ':' || folder[2] != '\\')
        return false;
    std::memcpy(root, folder, 3);
    root[3] = '\0';
    return true;
}
}

int LoadRuleList(const char* path, int recordWidth, int useDeviceNames, CString* text)
{
    if (!IsUsablePath(path) || !text || !IsUsableWidth(recordWidth))
        return 0;
    CString content;
    if (!ReadWholeFile(path, content))
        content.Empty();
    // A failed read arrives here too, with its content emptied, and is shorter than any usable
    // width.
    if (content.GetLength() < recordWidth) {
        text->Empty();
        return 1;
    }
    DeviceLetters volumes;
    if (useDeviceNames == 1)
        volumes = ListDeviceLetters();
    *text = DecodeRuleList(content.TakeBytes(), recordWidth, useDeviceNames == 1 ? &volumes : nullptr);
    return 1;
}

DecodedRuleList ReadRuleFile(const char* path, int recordWidth, std::string* raw)
{
    CString content;
    if (!ReadWholeFile(path, content)) {
        DecodedRuleList unread;
        // ReadWholeFile reports all failures alike, so the attributes separate an absent file from
        // one that exists but gave no content.
        unread.state = GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? ListState::Missing : ListState::Unreadable;
        return unread;
    }
    // The copy must come before TakeBytes gives the bytes to the decoder.
    if (raw)
        *raw = content.Bytes();
    return DecodeRuleEntries(content.TakeBytes(), recordWidth);
}

int PrepareRuleFile(const char* path, int checkDirectories, int recordWidth, int useDeviceNames, const CString& text,
                    std::string& content, CString& refusal, std::vector<std::string>* tooLong)
{
    // Cleared first, so that a 0 with an empty refusal means a refused path or width.
    refusal.Empty();
    if (!IsUsablePath(path) || !IsUsableWidth(recordWidth))
        return 0;
    if (text.GetLength() >= kMaxListTextLength) {
        refusal.Format(kTextListTooLarge, path);
        return 0;
    }
    if (text.IsEmpty()) {
        content = kEmptyRuleFile;
        return 1;
    }
    char systemRoot[4] = {};
    if (!GetSystemDriveRoot(systemRoot)) {
        refusal = kTextWindowsFolderFailed;
        return 0;
    }
    if (checkDirectories == 1) {
        DirectoryCheck check = CheckMonitoredDirectories(text, systemRoot);
        if (check.verdict != DirectoryVerdict::Accepted) {
            refusal = check.message;
            return 0;
        }
    }
    DriveDeviceTable drives;
    if (useDeviceNames == 1) {
        const std::bitset<26> named = DriveRootsNamedIn(text);
        drives = SnapshotDriveDevices(&named);
    }
    EncodeRuleList(text, recordWidth, useDeviceNames == 1 ? &drives : nullptr, content, tooLong);
    // Saved, such a list would read back empty, and the next save would wipe it.
    if (content.size() >= kMaxRuleFileLength) {
        // With 200-byte records, 5,242 entries make 1,048,400 bytes and pass; one more makes
        // 1,048,600, above the limit of 1,048,576.
        refusal.Format(kTextTooManyEntries, path, MaxReadableEntries(recordWidth));
        return 0;
    }
    return 1;
}

int WriteRuleFile(const char* path, const std::string& content, CString& failure)
{
    failure.Empty();
    if (ReplaceWholeFile(path, content.data(), content.size()))
        return 1;
    failure.Format(kTextSaveFailed, path);
    return 0;
}

int SaveRuleList(const char* path, int checkDirectories, int recordWidth, int useDeviceNames, CString text)
{
    thread_local std::string content;
    CString message;
    // WriteRuleFile clears the message, but it runs only after a successful prepare, so a refusal
    // survives to be shown.
    if (!PrepareRuleFile(path, checkDirectories, recordWidth, useDeviceNames, text, content, message) ||
        !WriteRuleFile(path, content, message)) {
        if (!message.IsEmpty())
            ShowNotice(message);
        return 0;
    }
    return 1;
}
