/*
 * Finds a drive letter in a table, the caller's or a fresh snapshot; letters must match in case.
 */
#include "DriveDevices.h"

#include "VolumeDevices.h"

std::string DeviceOfDrive(const DriveDeviceTable& drives, char letter)
{
    for (const DriveDevice& drive : drives) {
        if (drive.letter == letter)
            return drive.device;
    }
    return "";
}

std::string DeviceOfDrive(char letter) { return DeviceOfDrive(SnapshotDriveDevices(), letter); }
