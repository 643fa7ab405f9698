// Directory entries in device form: the drive root d:\ stands as the volume's device name
// \Device\HarddiskVolume2\ (trailing backslash included in every comparison).
#pragma once
#include "CString.h"

#include <bitset>
#include <functional>
#include <string>
#include <vector>

struct DriveDevice {
    char letter;          // 'c' to 'z'
    std::string device;   // with its trailing backslash, 1 to 259 bytes
};

// The drives that have a device name, in the order c to z.
using DriveDeviceTable = std::vector<DriveDevice>;

// Appends the entry to out with every occurrence of the root of the first drive (in the order
// c to z) whose root it holds replaced by the drive's device name; the lower-case root is looked
// for first, the upper-case one only without it. False, with out untouched, when no root is held.
bool AppendDeviceForm(const char* entry, size_t length, const DriveDeviceTable& drives, std::string& out);

// The volumes' device names, each with the lowest drive letter (c to z) that reaches it. A
// volume's letter is looked up only when an entry first holds its device name.
class DeviceLetters {
public:
    using LetterLookup = std::function<char()>;   // 'c' to 'z', or 0 when no drive letter reaches it

    DeviceLetters() = default;
    explicit DeviceLetters(const DriveDeviceTable& drives);
    void Add(std::string device, LetterLookup lookup);

    // The device name among those the entry holds whose drive letter comes first, with that letter.
    const std::string* FirstHeld(const char* entry, size_t length, char& letter);

    // Every volume's device name, with its trailing backslash.
    std::vector<std::string> Devices() const;

private:
    struct Volume {
        std::string device;
        LetterLookup lookup;
        int letter = -1;   // -1 until looked up
    };
    std::vector<Volume> m_volumes;
};

// Appends the entry to out with every occurrence of the device name whose drive letter comes
// first (in the order c to z) among those it holds replaced by the lower-case drive root.
// False, with out untouched, when it holds none.
bool AppendDriveForm(const char* entry, size_t length, DeviceLetters& volumes, std::string& out);

// The drives c to z whose root (d:\ or D:\) begins a character somewhere in the text ('a' is bit 0).
std::bitset<26> DriveRootsNamedIn(const CString& text);

void ConvertToDeviceForm(CString& entry, const DriveDeviceTable& drives);
void ConvertToDriveForm(CString& entry, const DriveDeviceTable& drives);
