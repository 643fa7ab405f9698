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

} // namespace rules
