// What the stand-in file filter writes for the administrator, in code page 936.
#pragma once

namespace ff::text {

// Status file. Placeholders: the start time "YYYY-MM-DD HH:MM:SS".
inline constexpr char kStatusTitle[] = "qelFileMon 文件监控服务：启动时加载的规则列表\r\n";
inline constexpr char kStatusStarted[] = "启动时间：%s\r\n";
// Placeholders: lists, entries, missing lists, lists with damaged records.
inline constexpr char kSummary[] = "规则列表 %d 个，条目共 %d 条；缺失 %d 个，有损坏记录 %d 个\r\n";

// One line per list. Placeholders: the file's full path, then the count.
inline constexpr char kListLoaded[] = "%s：%d 条";
inline constexpr char kListEmpty[] = "%s：0 条（空列表）";
inline constexpr char kListMissing[] = "%s：文件缺失";
inline constexpr char kListUnreadable[] = "%s：无法读取（空文件、过大或一直被占用）";
inline constexpr char kListDamaged[] = "，损坏记录 %d 条（已跳过）";
// An entry: drive form, and the device form the filter uses when that differs.
inline constexpr char kEntry[] = "    %s\r\n";
inline constexpr char kEntryWithDevice[] = "    %s    [%s]\r\n";

// Event log.
inline constexpr char kEventLoaded[] = "qelFileMon 已启动：规则列表 %d 个，条目共 %d 条。";
inline constexpr char kEventMissing[] = "\r\n缺失：%s";
inline constexpr char kEventUnreadable[] = "\r\n无法读取：%s";
inline constexpr char kEventDamaged[] = "\r\n有损坏记录：%s";
inline constexpr char kEventStatusNotWritten[] = "qelFileMon 无法写入状态文件“%s”。";
inline constexpr char kEventStopped[] = "qelFileMon 已停止。";
inline constexpr char kNameSeparator[] = "、";

} // namespace ff::text
