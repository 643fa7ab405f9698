// What the silent install left in the fresh prefix.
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
