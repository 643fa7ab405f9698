/*
 * Directory entries are translated here between drive roots and volume device names, in both
 * directions. Going to device form, a single scan notes the roots an entry holds, and the drive
 * table decides which one is replaced. Going back, a DeviceLetters object picks the held device
 * name with the lowest letter and remembers the letters it has looked up, so one object can serve
 * a whole list.
 */
#include "DeviceForm.h"

#include "Mbcs.h"

bool AppendDeviceForm(const char* entry, size_t length, const DriveDeviceTable& drives, std::string& out)
{
    // One pass finds every drive root that begins a character of the entry.
    bool lowerRoot[26] = {}, upperRoot[26] = {};
    bool any = false;
    // Stepping by whole characters keeps the second byte of a double-byte character from passing
    // for a drive letter.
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
    // Reached when the roots held belong to drives that are not in the table, for example a:\.
    return false;
}

DeviceLetters::DeviceLetters(const DriveDeviceTable& drives)
{
    for (const DriveDevice& drive : drives) {
        // The closure holds a copy of the letter, so the table need not outlive this object.
        const char letter = drive.letter;
        Add(drive.device, [letter] { return letter; });
    }
}

void DeviceLetters::Add(std::string device, LetterLookup lookup)
{
    // A volume reached by two letters is listed once, under the first.
    for (const Volume& v : m_volumes)
        if (v.device == device)
            return;
    m_volumes.push_back({std::move(device), std::move(lookup), -1});
}

std::vector<std::string> DeviceLetters::Devices() const
{
    std::vector<std::string> devices;
    for (const Volume& volume : m_volumes)
        devices.push_back(volume.device);
    return devices;
}

// The returned pointer goes into m_volumes, so a later Add may invalidate it. letter is written
// only when a name is found.
const std::string* DeviceLetters::FirstHeld(const char* entry, size_t length, char& letter)
{
    const std::string* first = nullptr;
    for (Volume& v : m_volumes) {
        if (mbcs::FindAtBoundary(entry, length, v.device.data(), v.device.size()) == std::string::npos)
            continue;
        // A lookup result of 0 is stored too, so a volume without a letter is asked about once.
        if (v.letter < 0)
            v.letter = v.lookup ? v.lookup() : 0;
        if (v.letter >= 'c' && v.letter <= 'z' && (!first || v.letter < letter)) {
            first = &v.device;
            letter = static_cast<char>(v.letter);
        }
    }
    return first;
}

bool AppendDriveForm(const char* entry, size_t length, DeviceLetters& volumes, std::string& out)
{
    char letter = 0;
    const std::string* device = volumes.FirstHeld(entry, length, letter);
    if (!device)
        return false;
    const char root[] = {letter, ':', '\\'};
    mbcs::ReplaceInto(entry, length, device->data(), device->size(), root, sizeof(root), out);
    return true;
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
    DeviceLetters volumes(drives);
    std::string converted;
    if (AppendDriveForm(entry.GetString(), entry.Bytes().size(), volumes, converted))
        entry = CString(std::move(converted));
}
