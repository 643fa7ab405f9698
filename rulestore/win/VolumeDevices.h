// Drive letters, volume GUID paths and volume device names (\Device\HarddiskVolume2\).
#pragma once
#include "CString.h"
#include "DeviceForm.h"

#include <bitset>

// Looks the volume GUID path (\\?\Volume{...}\) up among the system's volumes and gives its
// device name with a trailing backslash (buffer of at least 261 bytes) and its length; 1 if found.
int GetVolumeDeviceName(const char* volumeName, char* deviceName, int& length);

// The drives c to z that have a volume and a device name, read once. With onlyLetters, just
// those letters ('a' is bit 0): a save needs only the drives its entries name.
DriveDeviceTable SnapshotDriveDevices(const std::bitset<26>* onlyLetters = nullptr);

// The system's volumes by device name; each one's drive letter is asked for when first needed.
DeviceLetters ListDeviceLetters();

// Brings one entry into device form, or back into drive form, from a fresh look at the volumes.
void ToDeviceForm(CString& entry);
void ToDriveForm(CString& entry);
