// What `qelFileMonRules baseline accept` prints, in code page 936.
#pragma once

namespace rules {

// Placeholders: the file, the Windows error.
inline constexpr char kTextAcceptUnreadable[] = "无法读取 %s（Windows 错误 %lu），未记录任何确认";
// Placeholders: the request file, the Windows error.
inline constexpr char kTextAcceptNotWritten[] = "无法写入 %s（Windows 错误 %lu）：只有管理员可以确认基线";
// Placeholder: how many files.
inline constexpr char kTextAcceptRecorded[] = "已记录确认：%d 个文件的现有内容将在下次启动防护时取为基线";
inline constexpr char kTextAcceptAllRecorded[] = "已记录确认：下次启动防护时，所有受保护文件的现有内容都将取为基线";
inline constexpr char kTextAcceptWhen[] =
    "运行 load.bat 让防护立即重新启动并采用；确认之后又被改动的文件不会被采用";
inline constexpr char kTextAcceptTakenNow[] = "防护正在运行，已立即采用（采用的文件数见日志）";

// baseline publish. Placeholders as named.
inline constexpr char kTextPublishNoSource[] = "源 %s 不存在或无法查看";
inline constexpr char kTextPublishLink[] = "%s 是链接：发布不经过链接";
// Placeholders: the file or folder, the Windows error.
inline constexpr char kTextPublishUnreadable[] = "无法读取 %s（Windows 错误 %lu），未发布";
inline constexpr char kTextPublishGuardStopped[] =
    "防护未运行：发布只在防护运行时进行（先运行 load.bat）；防护停止时请用 unload.bat、部署、load.bat";
// Placeholders: the request file, the Windows error.
inline constexpr char kTextPublishNotWritten[] = "无法写入 %s（Windows 错误 %lu）：只有管理员可以发布";
inline constexpr char kTextPublishNoAnswer[] = "防护在 30 秒内没有答复，请求已撤回，未发布";
// Placeholder: why.
inline constexpr char kTextPublishRefused[] = "发布被拒绝：%s";
// Placeholders: how many files, the target.
inline constexpr char kTextPublishDone[] = "已发布 %llu 个文件到 %s，并已取为基线";
// Placeholder: the staged file.
inline constexpr char kTextPublishNotTaken[] = "未发布 %s：写下请求之后它又被改动、含木马关键字或被检测为网页木马，或无法放入网站";

} // namespace rules
