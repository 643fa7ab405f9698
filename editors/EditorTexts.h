// Questions and notices of the rule editors (code page 936 once compiled).
#pragma once

inline constexpr char kAskSaveSettings[] = "确定保存配置文件吗？";

// Asked when the tidied directories are under three bytes or too long. Yes goes on with the save;
// No returns to the box.
inline constexpr char kAskNoMonitoredDirs[] =
    "当前未填写需要监控的目录！请至少填写一个需要监控的目录，例如\r\n\r\n\r\nd:\\home\\web111\\wwwroot\r\n\r\n\r\n"
    "如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控目录名。";

// Asked only when neither black list, whole names or name parts, is filled in.
inline constexpr char kAskNoFileNames[] =
    "当前未填写需要监控的文件名！请至少填写一个需要监控的文件名，例如\r\n\r\n\r\nglobal.asa\r\nglobal.asax\r\n111.asp\r\n222.htm\r\n\r\n\r\n"
    "如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控的文件名。";

inline constexpr char kAskNoScriptTypes[] =
    "当前未填写需要监控的脚本名！请至少填写一个需要监控的脚本名，例如\r\n\r\n\r\nasp\r\nphp\r\naspx\r\n\r\n\r\n"
    "如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控的脚本名。";

inline constexpr char kAskNoKeywords[] =
    "当前未填写需要木马关键字名单！请至少填写一个关键字，例如\r\n\r\n\r\nwscript.shell\r\nshell.application\r\n"
    "*fsockopen*(*udp://*)*\r\n*eval*(*gzuncompress*(*base64_decode*(*\r\n\r\n\r\n"
    "如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控的关键字。";

// Shown after the last list is saved. The new lists take effect only once the filter is restarted.
inline constexpr char kSaveComplete[] = "保存完成！\r\n\r\n\r\n请点“重启文件监控”，新的配置即可生效。";
