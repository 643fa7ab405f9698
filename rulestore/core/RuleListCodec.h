// The platform-free heart of loading and saving a rule list: list text <-> file content.
#pragma once
#include "CString.h"
#include "DeviceForm.h"

#include <string>
#include <vector>

// List texts of this many bytes or more are not saved.
inline constexpr int kMaxListTextLength = 10 * 1024 * 1024;

// The whole content of the file of an empty list, stored unscrambled.
inline constexpr char kEmptyRuleFile[] = " ";

// Turns raw (scrambled) file content into list text: damaged records are skipped, entries are
// trimmed, brought into drive form when volumes are given, and de-duplicated.
CString DecodeRuleList(std::string content, int recordWidth, DeviceLetters* volumes);

// A rule list file as the file filter takes it.
enum class ListState {
    Loaded,      // at least one entry
    Empty,       // the one-space file, or records that held no entry
    Missing,     // no such file
    Unreadable,  // present but not read: empty file, too large, or busy for every retry
};

struct DecodedRuleList {
    ListState state = ListState::Empty;
    std::vector<std::string> entries;   // as stored (directories in device form), trimmed, the first
                                        // of each kind (ASCII case ignored), in file order
    int damagedRecords = 0;             // records skipped, a record of blanks and a trailing fragment too
};

// The entries of a file's raw (scrambled) content, with how much of it was damaged.
DecodedRuleList DecodeRuleEntries(std::string content, int recordWidth);

// Turns list text into the bytes of a rule list file: entries trimmed, too long ones dropped,
// brought into device form when drives is given, de-duplicated, one scrambled record each.
// A list with no entry gives the one-space file.
std::string EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives);

// The same into content, whose memory is reused: a caller that saves again and again keeps one
// buffer instead of a fresh megabyte each time. tooLong, when given, receives every entry left out
// because its record cannot hold it (as typed, trimmed).
void EncodeRuleList(const CString& text, int recordWidth, const DriveDeviceTable* drives, std::string& content,
                    std::vector<std::string>* tooLong = nullptr);

enum class DirectoryVerdict { Accepted, OnSystemDrive, BadFormat };

struct DirectoryCheck {
    DirectoryVerdict verdict = DirectoryVerdict::Accepted;
    CString message;   // the text to show when not accepted
};

// Checks every line of a list of monitored directories, in order, against the system drive
// root (such as "C:\"): the first line on the system drive or without a drive root stops it.
DirectoryCheck CheckMonitoredDirectories(const CString& text, const char* systemDriveRoot);
