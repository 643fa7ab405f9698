// What `check` says of a rule file, in code page 936.
#pragma once

namespace rules {

inline constexpr char kTextMissing[] = "文件缺失，按空列表处理";
inline constexpr char kTextUnreadable[] = "文件无法读取（空文件、达到 1 MB 或一直被占用），过滤器将按空列表处理";
// Placeholders: the file's length, the record width, the bytes left over.
inline constexpr char kTextBadLength[] = "文件长度 %d 字节不是记录宽度 %d 的整数倍，末尾 %d 字节被忽略";
inline constexpr char kTextOtherKey[] = "文件是用另一个密钥加扰的，过滤器读不出任何条目";
// Placeholder: the record's number, from 1.
inline constexpr char kTextBrokenTerminator[] = "第 %d 条记录的结束符（TAB CR LF）损坏，该记录被跳过";
inline constexpr char kTextNoZeroByte[] = "第 %d 条记录缺少条目结尾的零字节";
inline constexpr char kTextEmptyRecord[] = "第 %d 条记录没有条目";
// Placeholders: the record's number, the entry's length.
inline constexpr char kTextEntryTooLong[] = "第 %d 条记录的条目长 %d 字节，超出记录能容纳的长度";
// Placeholder: the entry.
inline constexpr char kTextDuplicate[] = "条目“%s”重复出现，只加载一次";
inline constexpr char kTextOnSystemDrive[] = "监控目录“%s”在系统盘上，保存设置时会被拒绝";
inline constexpr char kTextNotAFullPath[] = "目录“%s”既不是盘符形式也不是设备名形式的完整路径，不会匹配任何文件";
inline constexpr char kTextVolumeWithoutLetter[] = "目录“%s”所在的卷没有盘符，此条目不会匹配任何文件";
inline constexpr char kTextNoSuchVolume[] = "没有任何卷的设备名与目录“%s”相符，此条目不会匹配任何文件";
inline constexpr char kTextKeywordOnlyStars[] = "关键字“%s”只有 *，不会匹配任何内容";
// Placeholders: the rule, the shortest useful length.
inline constexpr char kTextKeywordTooShort[] = "关键字“%s”中最长的一段不足 %d 字节，可能拦截大量正常文件";
inline constexpr char kTextNameRunTooShort[] = "文件名片段“%s”不足 %d 字节，可能拦截大量正常文件";
inline constexpr char kTextScriptTypeAllowed[] = "白名单允许写入脚本类型“%s”，网页木马可以借此写入";
// Placeholders: the directory, the list of monitored directories.
inline constexpr char kTextWhiteListOutside[] = "白名单目录“%s”不在 %s 的任何监控目录之内，不起作用";

} // namespace rules
