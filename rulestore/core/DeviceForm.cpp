#include "DeviceForm.h"

#include "Mbcs.h"

namespace {
CString DriveRoot(char letter)
{
    const char root[] = {letter, ':', '\\', '\0'};
    return CString(root);
}
}

void ConvertToDeviceForm(CString& entry, const DriveDeviceTable& drives)
{
    for (const DriveDevice& drive : drives) {
        CString lower = DriveRoot(drive.letter);
        if (entry.Find(lower) >= 0) {
            entry.Replace(lower, drive.device.c_str());
            return;
        }
        CString upper = DriveRoot(mbcs::AsciiUpper(drive.letter));
        if (entry.Find(upper) >= 0) {
            entry.Replace(upper, drive.device.c_str());
            return;
        }
    }
}

void ConvertToDriveForm(CString& entry, const DriveDeviceTable& drives)
{
    for (const DriveDevice& drive : drives) {
        if (entry.Find(drive.device.c_str()) >= 0) {
            entry.Replace(drive.device.c_str(), DriveRoot(drive.letter));
            return;
        }
    }
}
