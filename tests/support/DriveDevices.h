// The device names of the test bed's drives (d: and e: are volumes of their own), as the rule
// store writes a drive's root in device form.
#pragma once
#include "DeviceForm.h"

#include <string>

// The drive's device name with its trailing backslash ("\Device\HarddiskVolume2\"); "" when the
// table has none for it.
std::string DeviceOfDrive(const DriveDeviceTable& drives, char letter);

// The same from a fresh look at the system's volumes.
std::string DeviceOfDrive(char letter);
