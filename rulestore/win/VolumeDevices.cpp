#include "VolumeDevices.h"

#include <windows.h>

#include <cstring>

namespace {
constexpr DWORD kNameBufferSize = 260;

bool IsVolumeGuidPath(const char* name)
{
    size_t length = std::strlen(name);
    return length > 4 && std::strncmp(name, "\\\\?\\", 4) == 0 && name[length - 1] == '\\';
}
}

int GetVolumeDeviceName(const char* volumeName, char* deviceName, int& length)
{
    if (!volumeName || !deviceName)
        return 0;
    char volume[kNameBufferSize + 1] = {};
    HANDLE enumeration = FindFirstVolumeA(volume, kNameBufferSize);
    if (enumeration == INVALID_HANDLE_VALUE)
        return 0;

    int found = 0;
    for (;;) {
        if (!IsVolumeGuidPath(volume))
            break;
        if (_stricmp(volume, volumeName) == 0) {
            size_t last = std::strlen(volume) - 1;
            volume[last] = '\0';
            char device[kNameBufferSize + 1] = {};
            DWORD chars = QueryDosDeviceA(volume + 4, device, kNameBufferSize);
            if (chars == 0)
                break;
            if (chars < kNameBufferSize && device[0]) {
                size_t deviceLength = std::strlen(device);
                std::memcpy(deviceName, device, deviceLength);
                deviceName[deviceLength] = '\\';
                deviceName[deviceLength + 1] = '\0';
                length = static_cast<int>(deviceLength + 1);
                found = 1;
                break;
            }
            volume[last] = '\\';
        }
        std::memset(volume, 0, sizeof(volume));
        if (!FindNextVolumeA(enumeration, volume, kNameBufferSize))
            break;
    }
    FindVolumeClose(enumeration);
    return found;
}

DriveDeviceTable SnapshotDriveDevices()
{
    DriveDeviceTable drives;
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        char volume[kNameBufferSize + 1] = {};
        if (!GetVolumeNameForVolumeMountPointA(root, volume, kNameBufferSize))
            continue;
        char device[kNameBufferSize + 1] = {};
        int length = 0;
        if (!GetVolumeDeviceName(volume, device, length) || length < 1 || length > 259)
            continue;
        drives.push_back({letter, std::string(device, static_cast<size_t>(length))});
    }
    return drives;
}

void ToDeviceForm(CString& entry) { ConvertToDeviceForm(entry, SnapshotDriveDevices()); }

void ToDriveForm(CString& entry) { ConvertToDriveForm(entry, SnapshotDriveDevices()); }
