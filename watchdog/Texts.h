// Every text the watchdog shows or writes: console messages (each opens a new line), event-log
// texts and log lines. Narrow literals are compiled to code page 936.
#pragma once
#include "ProductFacts.h"

namespace wd {

inline constexpr char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\" PRODUCT_WATCHDOG_SERVICE;
inline constexpr char kDescriptionValue[] = "Description";
// Followed at once by the product's web host in ASCII parentheses.
inline constexpr char kDescriptionName[] = "Orvi网站文件防篡改助手服务";

namespace console {
inline constexpr char kInitFailed[] = "错误: MFC 初始化失败\r\n";
inline constexpr char kArgvNull[] = "\r\n命令行参数错误：argv[1] = NULL";
inline constexpr char kSeparator[] = "\r\n\r\n";

inline constexpr char kInstallHeader[] = "\r\n安装“Orvi网站文件防篡改助手服务”……";
inline constexpr char kNoOwnPath[] = "\r\nCannot install service (%d)";
inline constexpr char kManagerNotOpened[] = "\r\nOpenSCManager failed (%d)";
inline constexpr char kCreateFailed[] = "\r\nOrvi网站文件防篡改助手服务“qelFileMonSvc.exe”安装失败！错误编号：(%d)";
inline constexpr char kInstalled[] = "\r\nOrvi网站文件防篡改助手服务“qelFileMonSvc.exe”安装成功！";
inline constexpr char kRecoveryFailed[] = "\r\n未能设置服务失败后自动重启，请在服务管理器中设置“恢复”选项。错误编号：(%d)";
inline constexpr char kDescriptionFailed[] = "\r\nOrvi网站文件防篡改助手服务安装成功，但在写入“Description”时，访问注册表发生错误！错误编号：(%d)";

inline constexpr char kUninstallHeader[] = "\r\n删除“Orvi网站文件防篡改助手服务”……";
inline constexpr char kServiceNotOpened[] = "\r\nOpenService failed (%d)";
inline constexpr char kDeleteFailed[] = "\r\n删除“Orvi网站文件防篡改助手服务”时发生错误，请重试。错误编号为：(%d)";
inline constexpr char kDeleted[] = "\r\n删除“Orvi网站文件防篡改助手服务”成功！";

inline constexpr char kStartHeader[] = "\r\n启动“Orvi网站文件防篡改助手服务”……";
inline constexpr char kStatusNotRead[] = "\r\nQueryServiceStatus failed (%d)";
inline constexpr char kAlreadyRunning[] = "\r\n“Orvi网站文件防篡改助手服务”已运行！";
inline constexpr char kStartRefused[] = "\r\n启动“Orvi网站文件防篡改助手服务”失败，请重试。错误编号为：(%d)";
inline constexpr char kStartFailed[] = "\r\n启动“Orvi网站文件防篡改助手服务”失败！";
inline constexpr char kStarted[] = "\r\n启动“Orvi网站文件防篡改助手服务”成功！";

inline constexpr char kStopHeader[] = "\r\n停止“Orvi网站文件防篡改助手服务”……";
inline constexpr char kAlreadyStopped[] = "\r\n“Orvi网站文件防篡改助手服务”已停止！";
inline constexpr char kStopRefused[] = "\r\n停止“Orvi网站文件防篡改助手服务”失败，请重试。错误编号为：(%d)";
inline constexpr char kStopFailed[] = "\r\n停止“Orvi网站文件防篡改助手服务”失败！";
inline constexpr char kStopped[] = "\r\n停止“Orvi网站文件防篡改助手服务”成功！";
} // namespace console

// The insertion strings of the events; their ids and message texts are in ProductMessages.mc.
namespace events {
inline constexpr char kDispatcherFailed[] = "StartServiceCtrlDispatcher";
inline constexpr char kHandlerNotRegistered[] = "RegisterServiceCtrlHandler";
inline constexpr char kKeeperNotStarted[] = "AfxBeginThread";
// Placeholder: what the keeper met, e.g. std::bad_alloc.
inline constexpr char kKeeperFailed[] = "FilterKeeper stopped by an exception: %s";
inline constexpr char kSvcInitBegins[] = "SvcInit()...";
inline constexpr char kSvcInitNoPath[] = "SvcInit()...Get Service Path Err";
inline constexpr char kSvcInitPathTooLong[] = "SvcInit()...EXE Path > 260 Err";
inline constexpr char kSvcInitReturns[] = "SvcInit()...while return";

inline constexpr char kPathErrorModule[] = "qelFileMonSvc.exe";
inline constexpr char kPathErrorText[] = "函数 GetModuleFileName(NULL, szPathTemp, sizeof(szPathTemp)) 失败！";
} // namespace events

namespace logline {
inline constexpr char kTrying[] = "服务“qelFileMon”未启动，尝试启动……";
inline constexpr char kStarted[] = "启动服务“qelFileMon”成功";
inline constexpr char kFailed[] = "启动服务“qelFileMon”失败";
// Placeholder: what the keeper met. The service stops with an error after this line.
inline constexpr char kKeeperFailed[] = "守护线程发生异常（%s），服务“qelFileMonSvc”停止，等待系统重新启动它";
} // namespace logline

} // namespace wd
