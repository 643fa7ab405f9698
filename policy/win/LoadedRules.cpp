#include "LoadedRules.h"

#include "RuleList.h"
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
        for (const std::string& entry : list.stored.entries) {
            std::string drive;
            if (file.useDeviceNames == 1 && AppendDriveForm(entry.data(), entry.size(), volumes, drive))
                entries.push_back(std::move(drive));
            else
                entries.push_back(entry);
        }
    }
    return loaded;
}

} // namespace policy
