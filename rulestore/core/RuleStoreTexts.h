// Messages of the rule store, shown in code page 936 message boxes.
#pragma once

inline constexpr char kTextWindowsFolderFailed[] = "获取 Windows 安装目录失败，请重试！";

// Both placeholders: the system drive root, in the case in which the entry holds it.
inline constexpr char kTextOnSystemDrive[] =
    "当前 Windows 安装在“%s”盘，填写的监控目录必须是系统盘“%s”之外的目录，目的是为了防止设置的规则有错误，"
    "导致系统盘无法正常写入文件。\r\n\r\n\r\n如果情况特殊，网站 wwwroot 目录也在系统盘上等，"
    "需要禁止在系统盘写入指定类型的文件，请联系我们获取定制版本。";

// Placeholder: the trimmed line.
inline constexpr char kTextBadDirectoryFormat[] = "填写的监控目录(%s)格式无效，请填写完整的目录，例如 d:\\home";

// Placeholder: the rule list file's path.
inline constexpr char kTextSaveFailed[] =
    "保存规则文件“%s”失败，原有文件保持不变。\r\n\r\n"
    "请检查该文件是否被其他程序占用、所在目录是否存在、磁盘是否可写，然后重试。";

// Placeholders: the rule list file's path, then how many entries such a file holds at most.
inline constexpr char kTextTooManyEntries[] =
    "列表条目过多，规则文件“%s”未保存：该文件最多能保存 %d 条，超出后将无法读回。\r\n\r\n请减少列表条目后重试。";

// Placeholder: the rule list file's path.
inline constexpr char kTextListTooLarge[] =
    "列表内容过大（达到 10 MB 或以上），规则文件“%s”未保存。\r\n\r\n请减少列表内容后重试。";
