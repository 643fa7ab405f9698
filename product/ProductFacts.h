// What every program of the product knows about the product: where it is installed, the names
// of its folders, files and services, its ini switch and its web host. The resource compiler reads
// this file too (RC_INVOKED): it sees only the macros; C++ sees the typed constants.
#pragma once

#define PRODUCT_WEB_HOST "www.orvi-soft.example"

#define PRODUCT_INSTALL_ROOT "C:\\OrviFileMon"
// The rule store writes "config"; the main window and the installer create it as "Config".
// Windows compares folder names without regard to case: both name one folder.
#define PRODUCT_RULE_FOLDER PRODUCT_INSTALL_ROOT "\\config"
#define PRODUCT_CONFIG_FOLDER PRODUCT_INSTALL_ROOT "\\Config"
#define PRODUCT_LOG_FOLDER PRODUCT_INSTALL_ROOT "\\Log"

#define PRODUCT_INI_FILE_NAME "qelFileMon.ini"
#define PRODUCT_INI_PATH PRODUCT_INSTALL_ROOT "\\" PRODUCT_INI_FILE_NAME

#define PRODUCT_FILTER_SERVICE "qelFileMon"
#define PRODUCT_WATCHDOG_SERVICE "qelFileMonSvc"

// Who may touch the install folder tree: SYSTEM and Administrators everything, Users read and
// execute (0x1200a9), nothing inherited from the drive.
#define PRODUCT_FOLDER_SDDL "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"

#ifndef RC_INVOKED
namespace product {

inline constexpr char kWebHost[] = PRODUCT_WEB_HOST;

inline constexpr char kInstallRoot[] = PRODUCT_INSTALL_ROOT;
inline constexpr char kRuleFolder[] = PRODUCT_RULE_FOLDER;
inline constexpr char kConfigFolder[] = PRODUCT_CONFIG_FOLDER;
inline constexpr char kLogFolder[] = PRODUCT_LOG_FOLDER;
inline constexpr char kFolderSddl[] = PRODUCT_FOLDER_SDDL;

// The switch that the configuration program writes and the watchdog reads.
inline constexpr char kIniFileName[] = PRODUCT_INI_FILE_NAME;
inline constexpr char kIniPath[] = PRODUCT_INI_PATH;
inline constexpr char kIniSection[] = "qelFileMon";
inline constexpr char kIniAutoRun[] = "autorun";
inline constexpr char kIniAutoRunTime[] = "autoruntime";

// The file filter's batch files.
inline constexpr char kLoadBatch[] = PRODUCT_INSTALL_ROOT "\\load.bat";
inline constexpr char kUnloadBatch[] = PRODUCT_INSTALL_ROOT "\\unload.bat";
inline constexpr char kShowStatusBatch[] = PRODUCT_INSTALL_ROOT "\\ShowStatus.bat";

inline constexpr char kFilterService[] = PRODUCT_FILTER_SERVICE;
inline constexpr char kWatchdogService[] = PRODUCT_WATCHDOG_SERVICE;

// The watchdog's log, beside its program; the file filter's status report, in the log folder.
inline constexpr char kWatchdogLogFileName[] = "__qelFileMonSvc.log";
inline constexpr char kFilterStatusFile[] = PRODUCT_LOG_FOLDER "\\qelFileMon-status.txt";

// The guard's baseline copies and the files it took away, locked like the install folder; its log.
inline constexpr char kBaselineFolder[] = PRODUCT_INSTALL_ROOT "\\Baseline";
inline constexpr char kQuarantineFolder[] = PRODUCT_INSTALL_ROOT "\\Quarantine";
inline constexpr char kGuardLogFile[] = PRODUCT_LOG_FOLDER "\\qelFileMon.log";

// The product's web pages, after "http://" and the host.
inline constexpr char kProductPagePath[] = "/FileSysMon.asp?from=qelFileMonConfig&version=V130";
inline constexpr char kHelpPagePath[] = "/FileSysMonHelp.asp?from=qelFileMonConfig&version=V130";

} // namespace product
#endif
