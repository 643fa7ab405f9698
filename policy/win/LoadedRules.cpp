/*
 * Reads each rule list file and keeps it in several forms: as stored, in drive form, and as the
 * engine's rules. LoadRules fills all of them in one pass, and StoredRules later builds a second
 * rule set from the drive forms. List number i means the same list in kAllRuleFiles, lists and
 * rules.
 */
#include "LoadedRules.h"

#include "RuleList.h"
#include "ShownText.h"
#include "VolumeDevices.h"

namespace policy {

LoadedRules LoadRules(const char* folder)
{
    LoadedRules loaded;
    DeviceLetters volumes = ListDeviceLetters();
    for (int i = 0; i < kListCount; ++i) {
        const RuleFile& file = *kAllRuleFiles[i];
        LoadedList& list = loaded.lists[static_cast<size_t>(i)];
        list.file = &file;
        list.path = folder ? std::string(folder) + "\\" + file.name : file.path;
        list.stored = ReadRuleFile(list.path.c_str(), file.recordWidth, &list.raw);
        std::vector<std::string>& entries = loaded.rules.lists[static_cast<size_t>(i)];
        // Stored as code page 936; the engine takes UTF-8, but keywords are bytes of content.
        const bool text = static_cast<ListId>(i) != ListId::ScanKeywords;
        for (const std::string& entry : list.stored.entries) {
            std::string drive;
            // An entry stays as stored when its file does not use device names or no drive form is
            // found for it.
            if (!(file.useDeviceNames == 1 && AppendDriveForm(entry.data(), entry.size(), volumes, drive)))
                drive = entry;
            // This copy has to be made before the next line moves drive away.
            entries.push_back(text ? Utf8FromCodePage936(drive) : drive);
            list.shown.push_back(std::move(drive));
        }
    }
    return loaded;
}

RuleSet StoredRules(const LoadedRules& loaded)
{
    RuleSet rules;
    for (size_t i = 0; i < loaded.lists.size(); ++i)
        rules.lists[i] = loaded.lists[i].shown;
    return rules;
}

} // namespace policy
