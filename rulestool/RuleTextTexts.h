// Texts of the rule set file, in code page 936.
#pragma once

namespace rules {

inline constexpr char kTextRuleFileComment[] =
    "# 每个规则文件一节，节名为规则文件名；每行一条，目录为盘符形式；空行不算条目。\r\n"
    "# 以 # 开头的注释行只能写在第一节之前（节内的 # 是条目的一部分）。\r\n"
    "# 导入时，文件中没有的节保持原样，空节清空该列表。\r\n";

// Placeholders: the line number, then the line.
inline constexpr char kTextUnknownSection[] = "第 %d 行：未知的节“%s”";
inline constexpr char kTextSectionTwice[] = "第 %d 行：节“%s”重复出现";
inline constexpr char kTextOutsideSection[] = "第 %d 行：条目“%s”不在任何节内";

// Placeholders: the line number, the rule file, then as named.
inline constexpr char kTextEntryTooLong[] = "第 %d 行：%s 的条目长 %d 字节，超出记录能容纳的 %d 字节";
inline constexpr char kTextEntryHoldsZero[] = "第 %d 行：%s 的条目含零字节（第 %d 字节）";
inline constexpr char kTextEntryBadCodePage[] = "第 %d 行：%s 的条目不是有效的 GBK（代码页 936）文本（第 %d 字节）";
inline constexpr char kTextEntryNotPrintable[] = "第 %d 行：%s 的条目含不可打印的控制字符（第 %d 字节）";

// The whole file, once: it holds zero bytes, control bytes or invalid code page 936 bytes throughout.
inline constexpr char kTextNotText[] = "文件不是代码页 936 的文本（含零字节、控制字符或大量无效字节），整个文件被拒绝";
// Placeholder: how many errors were not printed.
inline constexpr char kTextMoreErrors[] = "……另有 %d 个错误未列出";

} // namespace rules
