/*
 * Converts entries between drive form (d:\web) and device form (\Device\HarddiskVolume2\web) in
 * both directions. ConvertToDeviceForm and ConvertToDriveForm change a CString in place from a
 * fixed table. AppendDriveForm writes to a separate string and asks for a volume's letter through
 * a callback when it needs it. In both directions one root is chosen per entry, and text that
 * matches none stays as it was.
 */
#include "DeviceForm.h"

#include <gtest/gtest.h>

namespace {
// The volume numbers are chosen to collide: 1 is the beginning of 10. The closing backslash in
// each device name keeps the two apart.
const DriveDeviceTable kDrives = {
    {'c', "\\Device\\HarddiskVolume1\\"},
    {'d', "\\Device\\HarddiskVolume2\\"},
    {'e', "\\Device\\HarddiskVolume10\\"},
    {'f', "\\Device\\HarddiskVolume2\\"},   // the same volume under a second letter
};

struct Case {
    const char* entry;
    const char* expected;
};
}

TEST(DeviceFormTest, ToDeviceFormReplacesTheFirstRootFound)
{
    // Drives are tried in order of letter, not of place in the text, and the first one found ends
    // the search. All its roots of the same case are replaced, so "d:\a;d:\b" changes twice. An
    // upper case root is taken only when the lower case one is absent.
    const Case cases[] = {
        {"d:\\web", "\\Device\\HarddiskVolume2\\web"},
        {"D:\\web", "\\Device\\HarddiskVolume2\\web"},
        {"d:\\a;d:\\b", "\\Device\\HarddiskVolume2\\a;\\Device\\HarddiskVolume2\\b"},
        {"d:\\a;D:\\b", "\\Device\\HarddiskVolume2\\a;D:\\b"},          // lower case wins, upper stays
        {"x e:\\s d:\\t", "x e:\\s \\Device\\HarddiskVolume2\\t"},     // d comes before e
        {"a:\\web", "a:\\web"},
        {"z:\\web", "z:\\web"},                                        // no such drive
        {"web", "web"},
        {"\\Device\\HarddiskVolume2\\web", "\\Device\\HarddiskVolume2\\web"},
    };
    for (const Case& c : cases) {
        CString entry(c.entry);
        ConvertToDeviceForm(entry, kDrives);
        EXPECT_EQ(entry, c.expected) << c.entry;
    }
}

TEST(DeviceFormTest, ToDriveFormMatchesWholeDeviceNames)
{
    // Volume 2 has the letters d and f, and the earlier one is used. A device name without its
    // closing backslash matches no table entry.
    const Case cases[] = {
        {"\\Device\\HarddiskVolume2\\web", "d:\\web"},                  // first letter of the volume
        {"\\Device\\HarddiskVolume10\\x", "e:\\x"},                     // not Volume1
        {"\\Device\\HarddiskVolume1\\x", "c:\\x"},                      // not Volume10
        {"\\Device\\HarddiskVolume3\\gone", "\\Device\\HarddiskVolume3\\gone"},
        {"\\Device\\HarddiskVolume1", "\\Device\\HarddiskVolume1"},     // no trailing backslash
        {"d:\\web", "d:\\web"},
    };
    for (const Case& c : cases) {
        CString entry(c.entry);
        ConvertToDriveForm(entry, kDrives);
        EXPECT_EQ(entry, c.expected) << c.entry;
    }
}

TEST(DeviceFormTest, ARootHiddenInADoubleByteCharacterIsNotTaken)
{
    // 81 64 is one double-byte character whose trail byte is 'd': with ":\" after it, it is no drive.
    CString entry("\x81" "d:\\web");
    ConvertToDeviceForm(entry, kDrives);
    // The literal is in two parts because "d" is a hex digit and would otherwise be read as part
    // of \x81.
    EXPECT_EQ(entry, "\x81" "d:\\web");
}

TEST(DeviceFormTest, FindsTheDrivesATextNames)
{
    // Bit 0 stands for a, so d is bit 3 and e is bit 4; upper case E: sets the same bit as e:.
    std::bitset<26> named = DriveRootsNamedIn("d:\\a\r\nx E:\\b\r\na:\\c b:\\d\r\nz:web\r\n\x81" "f:\\g");
    EXPECT_TRUE(named.test('d' - 'a'));
    EXPECT_TRUE(named.test('e' - 'a'));
    EXPECT_EQ(named.count(), 2u) << "a: and b: are never converted, z:web has no root, 81 66 is one character";
}

TEST(DeviceFormTest, AVolumesLetterIsAskedForOnlyWhenAnEntryHoldsItsDevice)
{
    // Each callback counts its own calls, so the test sees when a letter is asked for and whether
    // the answer is kept.
    int asked[3] = {};
    DeviceLetters volumes;
    volumes.Add("\\Device\\HarddiskVolume3\\", [&] { ++asked[0]; return 'e'; });
    volumes.Add("\\Device\\HarddiskVolume2\\", [&] { ++asked[1]; return 'd'; });
    volumes.Add("\\Device\\CdRom0\\", [&] { ++asked[2]; return '\0'; });   // no drive letter

    // In the second entry both volumes have letters, but d comes before e, so only volume 2 is
    // replaced although volume 3 was added first. The last entry needs volume 3 again and must use
    // the letter already known.
    const Case cases[] = {
        {"\\Device\\HarddiskVolume3\\a", "e:\\a"},
        {"\\Device\\HarddiskVolume3\\a;\\Device\\HarddiskVolume2\\b", "\\Device\\HarddiskVolume3\\a;d:\\b"},
        {"\\Device\\CdRom0\\x", "\\Device\\CdRom0\\x"},
        {"\\Device\\HarddiskVolume3\\c", "e:\\c"},
    };
    for (const Case& c : cases) {
        std::string out;
        bool converted = AppendDriveForm(c.entry, strlen(c.entry), volumes, out);
        // When nothing was converted the entry itself is the result, and out is not looked at.
        EXPECT_EQ(converted ? out : std::string(c.entry), c.expected) << c.entry;
    }
    EXPECT_EQ(asked[0], 1);
    EXPECT_EQ(asked[1], 1);
    // A volume without a letter was asked once too, and its entry kept the device form.
    EXPECT_EQ(asked[2], 1);
}
