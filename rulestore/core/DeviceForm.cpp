#include "DeviceForm.h"

#include "Mbcs.h"

bool AppendDeviceForm(const char* entry, size_t length, const DriveDeviceTable& drives, std::string& out)
{
    // One pass finds every drive root that begins a character of the entry.
    bool lowerRoot[26] = {}, upperRoot[26] = {};
    bool any = false;
    for (size_t i = 0; i + 2 < length; i += mbcs::CharLength(entry, length, i)) {
        if (entry[i + 1] != ':' || entry[i + 2] != '\\')
            continue;
        if (entry[i] >= 'a' && entry[i] <= 'z')
            any = lowerRoot[entry[i] - 'a'] = true;
        else if (entry[i] >= 'A' && entry[i] <= 'Z')
            any = upperRoot[entry[i] - 'A'] = true;
    }
    if (!any)
        return false;
    for (const DriveDevice& drive : drives) {
        const int slot = drive.letter - 'a';
        if (!lowerRoot[slot] && !upperRoot[slot])
            continue;
        const char letter = lowerRoot[slot] ? drive.letter : mbcs::AsciiUpper(drive.letter);
        const char root[] = {letter, ':', '\\'};
        mbcs::ReplaceInto(entry, length, root, sizeof(root), drive.device.data(), drive.device.size(), out);
        return true;
    }
    return false;
}

bool AppendDriveForm(const char* entry, size_t length, const DriveDeviceTable& drives, std::string& out)
{
    for (const DriveDevice& drive : drives) {
        if (mbcs::FindAtBoundary(entry, length, drive.device.data(), drive.device.size()) == std::string::npos)
            continue;
        const char root[] = {drive.letter, ':', '\\'};
        mbcs::ReplaceInto(entry, length, drive.device.data(), drive.device.size(), root, sizeof(root), out);
        return true;
    }
    return false;
}

std::bitset<26> DriveRootsNamedIn(const CString& text)
{
    std::bitset<26> letters;
    const char* bytes = text.GetString();
    const size_t length = text.Bytes().size();
    for (size_t i = 0; i + 2 < length; i += mbcs::CharLength(bytes, length, i)) {
        if (bytes[i + 1] != ':' || bytes[i + 2] != '\\')
            continue;
        const char letter = mbcs::AsciiLower(bytes[i]);
        if (letter >= 'c' && letter <= 'z')
            letters.set(static_cast<size_t>(letter - 'a'));
    }
    return letters;
}

void ConvertToDeviceForm(CString& entry, const DriveDeviceTable& drives)
{
    std::string converted;
    if (AppendDeviceForm(entry.GetString(), entry.Bytes().size(), drives, converted))
        entry = CString(std::move(converted));
}

void ConvertToDriveForm(CString& entry, const DriveDeviceTable& drives)
{
    std::string converted;
    if (AppendDriveForm(entry.GetString(), entry.Bytes().size(), drives, converted))
        entry = CString(std::move(converted));
}
