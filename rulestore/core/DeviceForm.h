// Directory entries in device form: the drive root d:\ stands as the volume's device name
// \Device\HarddiskVolume2\ (trailing backslash included in every comparison).
#pragma once
#include "CString.h"

#include <string>
#include <vector>

struct DriveDevice {
    char letter;          // 'c' to 'z'
    std::string device;   // with its trailing backslash, 1 to 259 bytes
};

// The drives that have a device name, in the order c to z.
using DriveDeviceTable = std::vector<DriveDevice>;

// Replaces every occurrence of the root of the first drive (in the order c to z) whose root the
// entry holds, looking for the lower-case root first and the upper-case one only without it.
void ConvertToDeviceForm(CString& entry, const DriveDeviceTable& drives);

// Replaces every occurrence of the first device name (in the order c to z) that the entry holds
// by the lower-case drive root.
void ConvertToDriveForm(CString& entry, const DriveDeviceTable& drives);
