// What the silent install left in the fresh prefix.
#include "EventMessages.h"
#include "ProductHelpers.h"
#include "ServiceRegistry.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

TEST(Installed, EveryFileAndFolderIsInPlace)
{
    for (const char* name : {"qelFileMonConfig.exe", "qelFileMonSvc.exe", "qelFileMon.exe", "qelFileMonRules.exe",
                             "load.bat", "unload.bat",
                             "ShowStatus.bat", "uninstall.exe"})
        EXPECT_TRUE(FileExists(kInstallFolder + "\\" + name)) << name;
    for (const char* folder : {"Config", "Log"})
        EXPECT_TRUE(IsFolder(kInstallFolder + "\\" + folder)) << folder;
}

TEST(Installed, BothServicesAreRegisteredWithQuotedPaths)
{
    struct {
        const char* service;
        std::string imagePath;
        DWORD startType;
    } cases[] = {
        {kFilterService, "\"C:\\OrviFileMon\\qelFileMon.exe\"", SERVICE_DEMAND_START},
        {kWatchdogService, "\"C:\\OrviFileMon\\qelFileMonSvc.exe\"", SERVICE_AUTO_START},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        EXPECT_EQ(ServiceRegistryString(c.service, "ImagePath"), c.imagePath);
        EXPECT_EQ(ServiceRegistryDword(c.service, "Start"), c.startType);
    }
    // The watchdog was started by its own /install; nothing has switched the filter on yet.
    EXPECT_EQ(ServiceState(kWatchdogService), static_cast<DWORD>(SERVICE_RUNNING));
}

// Each service reports under its own name, and Event Viewer finds the text of its events in the
// program registered for that source.
TEST(Installed, EachProgramIsTheMessageFileOfItsEventSource)
{
    struct {
        const char* source;
        std::string program;
        DWORD id;   // an event the source reports, and its text
        std::vector<const char*> strings;
        std::string text;
    } cases[] = {
        {kFilterService, "C:\\OrviFileMon\\qelFileMon.exe", 1, {"qelFileMon 已停止。"}, "qelFileMon 已停止。"},
        {kWatchdogService, "C:\\OrviFileMon\\qelFileMonSvc.exe", 0xC0020001,
         {"qelFileMonSvc", "SvcInit()...; GetLastError() = 0"}, "qelFileMonSvc: SvcInit()...; GetLastError() = 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string key = EventSourceKey(c.source);
        DWORD type = 0;
        const std::string messageFile = MachineRegistryString(key, "EventMessageFile", &type);
        EXPECT_EQ(messageFile, c.program);
        EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
        EXPECT_EQ(MachineRegistryDword(key, "TypesSupported"), 7u) << "error, warning and information";
        EXPECT_EQ(FormatEventMessage(messageFile, c.id, c.strings), c.text);
    }
}
