/*
 * Translates between drive letters and volume device names by way of volume GUID paths.
 * ListVolumes walks the system's volumes once and records each outcome; the lookups then search
 * that list instead of asking Windows again. One direction goes from a letter or volume name to a
 * device, the other from a device to its lowest letter, which is asked for later. No list is kept
 * between calls, so each result reflects the volumes at the time of its walk.
 */
#include "VolumeDevices.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Buffers are one byte larger than this and start zeroed, so a zero remains after whatever Windows
// writes.
constexpr DWORD kNameBufferSize = 260;

bool IsVolumeGuidPath(const char* name)
{
    size_t length = std::strlen(name);
    // The bare prefix also ends in a backslash, hence the length test. ListVolumes relies on both
    // ends when it cuts them off.
    return length > 4 && std::strncmp(name, "\\\\?\\", 4) == 0 && name[length - 1] == '\\';
}

// What the enumeration says of one volume, in enumeration order.
struct ListedVolume {
    // NoDevice is a failed query, Unusable an empty answer or one that fills the buffer, and
    // EndOfList a malformed volume name. FindVolume treats the three differently.
    enum Outcome { Named, NoDevice, Unusable, EndOfList } outcome;
    std::string volume;   // GUID path with its closing backslash
    std::string device;   // with a backslash appended, when Named
};

// One walk over the system's volumes; it ends, like a lookup, at a malformed name.
std::vector<ListedVolume> ListVolumes()
{
    std::vector<ListedVolume> listed;
    char volume[kNameBufferSize + 1] = {};
    HANDLE enumeration = FindFirstVolumeA(volume, kNameBufferSize);
    if (enumeration == INVALID_HANDLE_VALUE)
        return listed;
    for (;;) {
        if (!IsVolumeGuidPath(volume)) {
            listed.push_back({ListedVolume::EndOfList, volume, ""});
            break;
        }
        std::string name(volume);
        name.pop_back();
        char device[kNameBufferSize + 1] = {};
        // The answer can hold several zero-terminated strings; building a std::string from it
        // takes the first, which is the current mapping.
        DWORD chars = QueryDosDeviceA(name.c_str() + 4, device, kNameBufferSize);
        if (chars == 0)
            listed.push_back({ListedVolume::NoDevice, volume, ""});
        else if (chars < kNameBufferSize && device[0])
            listed.push_back({ListedVolume::Named, volume, std::string(device) + '\\'});
        else
            listed.push_back({ListedVolume::Unusable, volume, ""});
        std::memset(volume, 0, sizeof(volume));
        if (!FindNextVolumeA(enumeration, volume, kNameBufferSize))
            break;
    }
    FindVolumeClose(enumeration);
    return listed;
}

// The first volume of that name decides; a volume without a device name ends the lookup.
const ListedVolume* FindVolume(const std::vector<ListedVolume>& listed, const char* volumeName)
{
    for (const ListedVolume& v : listed) {
        if (v.outcome == ListedVolume::EndOfList)
            return nullptr;
        // Names compare without regard to case. An unusable entry is passed over, so a later one
        // of the same name can still match.
        if (_stricmp(v.volume.c_str(), volumeName) != 0 || v.outcome == ListedVolume::Unusable)
            continue;
        // The pointer refers into the caller's vector and is valid only while that vector is
        // unchanged.
        return v.outcome == ListedVolume::Named ? &v : nullptr;
    }
    return nullptr;
}

bool HasDevice(const std::vector<ListedVolume>& listed, const char* volumeName, DriveDevice& drive)
{
    const ListedVolume* found = FindVolume(listed, volumeName);
    if (!found || found->device.empty() || found->device.size() > 259)
        return false;
    // Set only on success; the drive's letter is the caller's business.
    drive.device = found->device;
    return true;
}
}

int GetVolumeDeviceName(const char* volumeName, char* deviceName, int& length)
{
    if (!volumeName || !deviceName)
        return 0;
    const std::vector<ListedVolume> listed = ListVolumes();
    const ListedVolume* found = FindVolume(listed, volumeName);
    if (!found)
        return 0;
    // The size plus one takes the closing zero along. On a 0 result neither output has been
    // touched.
    std::memcpy(deviceName, found->device.c_str(), found->device.size() + 1);
    length = static_cast<int>(found->device.size());
    return 1;
}

DriveDeviceTable SnapshotDriveDevices(const std::bitset<26>* onlyLetters)
{
    DriveDeviceTable drives;
    const std::vector<ListedVolume> listed = ListVolumes();
    // A letter without a drive has no volume name: ask only the letters that can answer.
    const std::bitset<26> letters = onlyLetters ? *onlyLetters : std::bitset<26>(GetLogicalDrives());
    // Letters a and b are never looked up. Bit numbers match GetLogicalDrives, where c is bit 2,
    // and the table comes out in letter order.
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        if (!letters.test(static_cast<size_t>(letter - 'a')))
            continue;
        const char root[] = {letter, ':', '\\', '\0'};
        char volume[kNameBufferSize + 1] = {};
        DriveDevice drive{letter, ""};
        if (GetVolumeNameForVolumeMountPointA(root, volume, kNameBufferSize) && HasDevice(listed, volume, drive))
            drives.push_back(drive);
    }
    return drives;
}

namespace {
// The lowest drive letter, c to z, at which the volume is mounted; 0 when there is none.
char LowestDriveLetterOf(const std::string& volume)
{
    char names[4096] = {};
    DWORD needed = 0;
    // Windows returns the paths one after another, ended by an empty string. A list too long for
    // the buffer makes the call fail, which counts as no letter.
    if (!GetVolumePathNamesForVolumeNameA(volume.c_str(), names, sizeof(names) - 1, &needed))
        return 0;
    char lowest = 0;
    for (const char* name = names; *name; name += std::strlen(name) + 1) {
        const char letter = static_cast<char>(name[0] | 0x20);
        if (std::strlen(name) == 3 && name[1] == ':' && name[2] == '\\' && letter >= 'c' && letter <= 'z' &&
            (!lowest || letter < lowest))
            lowest = letter;
    }
    return lowest;
}
}

DeviceLetters ListDeviceLetters()
{
    DeviceLetters volumes;
    for (const ListedVolume& v : ListVolumes()) {
        // Stops where FindVolume stops, so both directions see the same volumes.
        if (v.outcome == ListedVolume::EndOfList)
            break;
        if (v.outcome != ListedVolume::Named || v.device.size() > 259)
            continue;
        // The callback keeps its own copy of the name, because the list behind v is gone once this
        // function returns.
        const std::string volume = v.volume;
        volumes.Add(v.device, [volume] { return LowestDriveLetterOf(volume); });
    }
    return volumes;
}

void ToDeviceForm(CString& entry) { ConvertToDeviceForm(entry, SnapshotDriveDevices()); }

void ToDriveForm(CString& entry)
{
    DeviceLetters volumes = ListDeviceLetters();
    std::string converted;
    // The result is built in a separate string since the entry's own bytes are being read; when
    // nothing is converted, the entry stays as it was.
    if (AppendDriveForm(entry.GetString(), entry.Bytes().size(), volumes, converted))
        entry = CString(std::move(converted));
}
