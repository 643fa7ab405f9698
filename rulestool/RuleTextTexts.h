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

} // namespace rules
