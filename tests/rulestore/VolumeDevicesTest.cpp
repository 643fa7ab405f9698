// Runs against the test bed's real volumes: d: and e: are folders that Wine gives volume GUID
// paths and device names of their own.
#include "VolumeDevices.h"
#include "DriveDevices.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {
// Returns the GUID path of the volume mounted at a root such as "d:\", or an empty string if
// Windows reports none.
std::string VolumeOf(const char* root)
{
    char volume[261] = {};
    return GetVolumeNameForVolumeMountPointA(root, volume, 260) ? volume : "";
}
}

TEST(VolumeDevicesTest, DrivesDAndEHaveTheirOwnDeviceNames)
{
    DriveDeviceTable drives = SnapshotDriveDevices();
    std::string d = DeviceOfDrive(drives, 'd'), e = DeviceOfDrive(drives, 'e');
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(d.rfind("\\Device\\", 0), 0u) << d;
    EXPECT_EQ(d.back(), '\\');
    EXPECT_EQ(e.back(), '\\');
    EXPECT_NE(d, e);
    // The snapshot covers c: to z:, which is why the a: entry further down has no device form.
    for (const DriveDevice& drive : drives) {
        EXPECT_GE(drive.letter, 'c');
        EXPECT_LE(drive.letter, 'z');
    }
}

TEST(VolumeDevicesTest, LooksUpAVolumeByItsGuidPathIgnoringCase)
{
    std::string volume = VolumeOf("d:\\");
    ASSERT_FALSE(volume.empty());
    char device[261] = {};
    int length = 0;
    ASSERT_EQ(GetVolumeDeviceName(volume.c_str(), device, length), 1);
    EXPECT_EQ(std::string(device), DeviceOfDrive('d'));
    EXPECT_EQ(length, static_cast<int>(strlen(device)));

    std::string upper = volume;
    // Changes the letters in place, in the string's own buffer.
    CharUpperA(&upper[0]);
    EXPECT_EQ(GetVolumeDeviceName(upper.c_str(), device, length), 1);

    // A failed lookup must leave both outputs alone, so they start with values that a success
    // would overwrite.
    char untouched[261] = "unchanged";
    int untouchedLength = -1;
    EXPECT_EQ(GetVolumeDeviceName("\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\", untouched, untouchedLength), 0);
    EXPECT_STREQ(untouched, "unchanged");
    EXPECT_EQ(untouchedLength, -1);
}

TEST(VolumeDevicesTest, EntriesGoToDeviceFormAndBackInLowerCase)
{
    std::string d = DeviceOfDrive('d');
    ASSERT_FALSE(d.empty());
    // The capital D is lost on the way, so both spellings return with a lower-case d.
    for (const char* typed : {"d:\\web", "D:\\web"}) {
        CString entry(typed);
        ToDeviceForm(entry);
        EXPECT_EQ(entry.Bytes(), d + "web") << typed;
        ToDriveForm(entry);
        EXPECT_EQ(entry, "d:\\web") << typed;
    }
    CString floppy("a:\\web");
    ToDeviceForm(floppy);
    EXPECT_EQ(floppy, "a:\\web");

    // A path whose device matches no present drive keeps its stored form instead of being lost.
    CString gone("\\Device\\HarddiskVolume999\\web");
    ToDriveForm(gone);
    EXPECT_EQ(gone, "\\Device\\HarddiskVolume999\\web");
}
