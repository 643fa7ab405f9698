// What the guard writes for the administrator (log, events, status file), in code page 936.
#pragma once

namespace guard {

// Placeholders: the key, the value.
inline constexpr char kTextBadSetting[] = "qelFileMon.ini 中“%s”的值“%s”无效，已使用默认值";

inline constexpr char kTextEnforce[] = "执行";
inline constexpr char kTextAudit[] = "审计";

// What was done; in audit mode the same with "将" (would) in front.
inline constexpr char kTextQuarantinedNew[] = "隔离新文件";
inline constexpr char kTextQuarantinedKeyword[] = "隔离含木马关键字的脚本";
inline constexpr char kTextRestoredDeleted[] = "恢复被删除的文件";
inline constexpr char kTextRestoredChanged[] = "恢复被修改的文件，修改后的内容已隔离";
inline constexpr char kTextRestoredReplaced[] = "恢复被替换的文件，替换它的文件或链接已隔离";
inline constexpr char kTextQuarantinedShell[] = "隔离被判定为网页木马的脚本";
inline constexpr char kTextShellAudited[] = "发现疑似网页木马的脚本（检测器为审计模式，未隔离）";
inline constexpr char kTextDetectedOnly[] = "发现仅检测文件被改动（未恢复）";
inline constexpr char kTextRemovedFolder[] = "删除新建的空目录";
inline constexpr char kTextWould[] = "将";
// Where the action line names a rule file, the detector's findings name it and their rule.
inline constexpr char kTextDetector[] = "网页木马检测器";
// Placeholders: the mode, the action, the path, the rule file, the rule entry.
inline constexpr char kTextActionLine[] = "%s %s%s %s（%s：%s）";
// Placeholders: the mode, the action, the path.
inline constexpr char kTextActionLineNoRule[] = "%s %s%s %s";
// Placeholders: the path, the error.
inline constexpr char kTextActionFailed[] = "无法处理 %s：%s";
// Placeholders: the quarantine id, the manifest's path. Said after the action line.
inline constexpr char kTextNotInManifest[] = "（已隔离为 %llu.bin，但未能记入清单 %s）";
// The quarantine's manifest set right at the start. Placeholders: the manifest, how many, the ids.
inline constexpr char kTextManifestRebuilt[] =
    "隔离清单“%s”缺少 %llu 个已隔离文件的记录（编号 %s），已按隔离区中的文件补上，原路径未知";
// Placeholders: the manifest, how many lines.
inline constexpr char kTextManifestDamaged[] = "隔离清单“%s”有 %d 行已损坏，已删去";
inline constexpr char kTextUnknownPath[] = "（原路径未知）";
// Placeholders: how many times more, the action line's key.
inline constexpr char kTextRepeated[] = "同一操作又发生 %llu 次：%s";

inline constexpr char kTextOutsideRoot[] = "文件的实际位置不在监控目录之内（经过了链接），未做任何修改";
inline constexpr char kTextLinkFollowed[] = "本系统打开链接时会转到链接的目标，为了不动到目标，链接未被移走";
inline constexpr char kTextBaselineDamaged[] = "基线副本已损坏，无法恢复";
inline constexpr char kTextBusy[] = "文件一直被占用";
// Placeholder: the Windows error code.
inline constexpr char kTextWindowsError[] = "Windows 错误 %lu";

// Service life. Placeholders as named.
inline constexpr char kTextStarted[] =
    "qelFileMon 防护已启动（%s模式）：受保护文件 %llu 个，基线 %.1f MB，新复制 %llu 个；监控目录 %llu 个（%s）";
inline constexpr char kTextWatchSubtree[] = "整棵目录树监控";
inline constexpr char kTextWatchEachFolder[] = "逐个目录监控";
inline constexpr char kTextStopped[] = "qelFileMon 防护已停止";
inline constexpr char kTextNoStore[] = "无法建立基线目录“%s”，只能检测、不能恢复";

// The start, as the stored state says. Placeholders as named.
inline constexpr char kTextUncleanStop[] =
    "上次停止不是正常停止（崩溃、被结束、断电或未记录的停止）：按内容比对全部受保护文件，撤销停止期间的改动";
inline constexpr char kTextLegacyIndex[] = "基线索引由上一版本写成（没有校验行）：按内容比对全部受保护文件";
inline constexpr char kTextIndexFellBack[] = "基线索引已损坏或缺失，已改用上一代索引";
inline constexpr char kTextNoBaseline[] =
    "基线索引及其上一代都已损坏或缺失：不恢复任何文件，也不把现有网站当作基线，只隔离新出现的禁止文件和含木马关键字的脚本；"
    "请管理员核对网站后执行 qelFileMonRules baseline accept";
// Placeholders: how many files, who and when (unload.bat's record).
inline constexpr char kTextDeployAccepted[] =
    "管理员部署（unload.bat 停止后启动）：网站现有内容已取为基线，新增或改动的受保护文件 %llu 个（%s）";
inline constexpr char kTextDeployIgnored[] =
    "unload.bat 的部署记录未被采用：上次停止不是正常停止，停止期间的改动按原基线撤销";
// Placeholders: how many files, who and when.
inline constexpr char kTextAccepted[] =
    "管理员确认（qelFileMonRules baseline accept）：受保护文件 %llu 个的现有内容已取为基线（%s）";
// Placeholder: the file.
inline constexpr char kTextAcceptChanged[] = "确认之后 %s 又被改动，未取为基线，按原基线处理";
inline constexpr char kTextAcceptUnreadable[] = "baseline accept 的请求无法读取，未被采用";
inline constexpr char kTextAcceptNeedsAll[] =
    "没有可用的基线时只能确认全部文件（qelFileMonRules baseline accept 不带路径），逐个文件的确认未被采用";
// Placeholders: how many files, the staged source, the target, who and when.
inline constexpr char kTextPublished[] =
    "管理员发布（qelFileMonRules baseline publish）：%llu 个文件已从 %s 放入 %s 并取为基线（%s）";
// Placeholder: the staged file.
inline constexpr char kTextPublishChanged[] = "%s 未被发布：请求写下之后它又被改动、含木马关键字或被检测为网页木马，或无法放入网站";
inline constexpr char kTextPublishUnreadable[] = "baseline publish 的请求无法读取，未被采用";
// Placeholders: the target, why.
inline constexpr char kTextPublishRefused[] = "发布到 %s 被拒绝：%s";
inline constexpr char kTextPublishOutsideSite[] = "目标不在受监控的文件夹之内";
inline constexpr char kTextPublishLink[] = "源或目标路径中有链接";
inline constexpr char kTextPublishNotAFolder[] = "目标路径中有文件挡住了文件夹，或目标是文件夹";
inline constexpr char kTextPublishBadName[] = "请求中的文件名不在源文件夹之内";
inline constexpr char kTextPublishNoSource[] = "源不存在";
inline constexpr char kTextPublishNoStore[] = "基线存储不可用";
// Placeholder: how many files.
inline constexpr char kTextRulesChanged[] = "规则已改变：新纳入保护的文件 %llu 个已取为基线";
// Placeholder: the protected file.
inline constexpr char kTextCopyLost[] =
    "基线副本已损坏或丢失：%s 被改动时无法恢复（改动后的文件仍会被隔离），请核对后用 qelFileMonRules baseline accept 重新确认";

// Status file. Placeholders as named.
inline constexpr char kTextStatusGuard[] = "\r\n防护模式：%s\r\n";
inline constexpr char kTextStatusModeEnforce[] = "执行（发现禁止的改动立即撤销）";
inline constexpr char kTextStatusModeAudit[] = "审计（只记录将要撤销的改动，不做修改）";
inline constexpr char kTextStatusProtected[] = "受保护文件 %llu 个，基线 %.1f MB\r\n";
inline constexpr char kTextStatusDetectionOnly[] = "仅检测（超过大小限制，改动只记录不恢复）%llu 个：\r\n";
inline constexpr char kTextStatusCounts[] =
    "启动以来：隔离 %llu 个，恢复 %llu 个，仅检测到 %llu 个，删除空目录 %llu 个，失败 %llu 个\r\n";
inline constexpr char kTextStatusLostCopies[] = "基线副本已损坏（这些文件被改动时无法恢复）%llu 个：\r\n";
inline constexpr char kTextStatusNoBaseline[] =
    "没有可用的基线：只隔离新出现的禁止文件和含木马关键字的脚本，等待管理员执行 qelFileMonRules baseline accept\r\n";
inline constexpr char kTextStatusLast[] = "最近的操作：\r\n";
inline constexpr char kTextStatusLine[] = "    %s  %s\r\n";

} // namespace guard
