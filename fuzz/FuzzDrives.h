#pragma once
#include "DeviceForm.h"

// A drive table like a real machine's: two letters on one volume, Volume1 beside Volume10.
inline const DriveDeviceTable& FuzzDrives()
{
    static const DriveDeviceTable drives = {
        {'c', "\\Device\\HarddiskVolume1\\"},
        {'d', "\\Device\\HarddiskVolume10\\"},
        {'e', "\\Device\\HarddiskVolume2\\"},
        {'f', "\\Device\\HarddiskVolume2\\"},
    };
    return drives;
}
