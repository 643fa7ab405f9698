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
    // One pass finds every drive root that begins a character of the entry.
    bool lowerRoot[26] = {}, upperRoot[26] = {};
    const char* text = entry.GetString();
    const size_t length = entry.Bytes().size();
    bool any = false;
    for (size_t i = 0; i + 2 < length; i += mbcs::CharLength(text, length, i)) {
        if (text[i + 1] != ':' || text[i + 2] != '\\')
            continue;
        if (text[i] >= 'a' && text[i] <= 'z')
            any = lowerRoot[text[i] - 'a'] = true;
        else if (text[i] >= 'A' && text[i] <= 'Z')
            any = upperRoot[text[i] - 'A'] = true;
    }
    if (!any)
        return;
    for (const DriveDevice& drive : drives) {
        const int slot = drive.letter - 'a';
        if (lowerRoot[slot]) {
            entry.Replace(DriveRoot(drive.letter), drive.device.c_str());
            return;
        }
        if (upperRoot[slot]) {
            entry.Replace(DriveRoot(mbcs::AsciiUpper(drive.letter)), drive.device.c_str());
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
