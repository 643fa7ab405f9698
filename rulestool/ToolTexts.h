// Every text qelFileMonRules prints, in code page 936 (the JSON keys are English).
#pragma once

namespace rules {

inline constexpr char kTextUsage[] =
    "用法：qelFileMonRules 命令 [选项]\r\n"
    "  list [文件名] [--json]               按过滤器加载的方式列出规则列表\r\n"
    "  check [--json]                       检查十二个规则文件，并提示过宽或无效的规则\r\n"
    "  explain 路径 [--json]                列出适用于该路径的每条规则及各模式的判定\r\n"
    "  export 文件                          把十二个列表导出为一个文本文件\r\n"
    "  import 文件 [--dry-run]              从这样的文本文件导入全部列表\r\n"
    "  scan 目录... [--json] [--no-detector]\r\n"
    "                                       试运行：检查网站目录中哪些文件会被拦截，不做任何修改；\r\n"
    "                                       --no-detector 只用关键字判断，不用网页木马检测器\r\n"
    "  keywords --recommended               输出推荐的木马特征关键字\r\n"
    "  import-keywords 文件|--recommended [--merge] [--dry-run]\r\n"
    "                                       把一组关键字导入关键字列表\r\n"
    "  quarantine list [--json]             列出被隔离的文件\r\n"
    "  quarantine restore 编号 [--to 路径]  恢复一个被隔离的文件\r\n"
    "  quarantine purge --older-than 天数   删除早于该天数的隔离文件\r\n"
    "  baseline accept [路径...]            把文件的现有内容确认为基线（不带路径：全部），防护运行时立即采用，否则下次启动时采用\r\n"
    "  baseline publish 源 目标             防护运行时把准备好的文件或文件夹发布到网站，并同时取为基线\r\n"
    "  --utf8：以 UTF-8 输出（默认代码页 936；--json 总是 UTF-8）\r\n"
    "退出码：0 无问题，1 有警告或命中，2 出错，3 用法错误\r\n";

inline constexpr char kTextNoCommand[] = "未指定命令";
inline constexpr char kTextUnknownCommand[] = "未知命令：";
inline constexpr char kTextQuarantineVerb[] = "quarantine 后面应为 list、restore 或 purge";
inline constexpr char kTextNeedsValue[] = " 需要一个值";
inline constexpr char kTextOlderThanDays[] = "--older-than 需要一个天数";
inline constexpr char kTextUnknownOption[] = "未知选项：";
inline constexpr char kTextOptionNotFor[] = " 不能用于命令 ";
inline constexpr char kTextOperandCount[] = "参数个数不对：";
inline constexpr char kTextKeywordSource[] = "import-keywords 需要一个文件或 --recommended（二者取一）";
inline constexpr char kTextKeywordsRecommended[] = "keywords 需要 --recommended";
inline constexpr char kTextPurgeNeedsAge[] = "quarantine purge 需要 --older-than 天数";

// What each list is, in the order of the rule files.
inline constexpr const char* kListTitles[] = {
    "严格保护：监控目录",
    "严格保护：全局文件类型白名单",
    "严格保护：监控目录白名单",
    "严格保护：白名单目录中只允许写入的文件类型",
    "常规保护：监控目录",
    "常规保护：文件名黑名单（1），完整文件名",
    "常规保护：文件名黑名单（2），文件名中的连续字符",
    "常规保护：目录白名单",
    "关键字拦截：监控目录",
    "关键字拦截：脚本类型",
    "关键字拦截：木马特征关键字",
    "关键字拦截：文件名与目录名白名单",
};

// list. Placeholders: the file name, its title, then the count.
inline constexpr char kTextListLoaded[] = "%s（%s）：%d 条";
inline constexpr char kTextListEmpty[] = "%s（%s）：空列表";
inline constexpr char kTextListMissing[] = "%s（%s）：文件缺失";
inline constexpr char kTextListUnreadable[] = "%s（%s）：无法读取（空文件、达到 1 MB 或一直被占用）";
// Placeholder: how many damaged records.
inline constexpr char kTextListDamaged[] = "，损坏记录 %d 条（已跳过）";
inline constexpr char kTextEntryLine[] = "    %s";
// Placeholder: the name asked for.
inline constexpr char kTextNoSuchList[] = "没有名为“%s”的规则文件";

// check. Placeholders: the file name, the message.
inline constexpr char kTextFindingError[] = "错误  %s：%s";
inline constexpr char kTextFindingWarning[] = "警告  %s：%s";
// Placeholders: errors, warnings.
inline constexpr char kTextCheckSummary[] = "检查完成：错误 %d 个，警告 %d 个";

// explain. Placeholders as named.
inline constexpr char kTextExplainPath[] = "路径：%s";
inline constexpr char kTextExplainEntry[] = "    %s  %s（%s）";
inline constexpr char kTextExplainNoEntry[] = "    没有任何规则适用于此路径";
inline constexpr char kTextRulesThatApply[] = "适用的规则：";
inline constexpr char kTextStrict[] = "严格保护";
inline constexpr char kTextRegular[] = "常规保护";
inline constexpr char kTextKeyword[] = "关键字拦截";
// Placeholders: the mode, then the rule entry and its file.
inline constexpr char kTextChangeRefused[] = "%s：拒绝写入、修改、改名和删除（%s，%s）";
inline constexpr char kTextChangeAllowedBy[] = "%s：允许（白名单 %s，%s）";
inline constexpr char kTextChangeAllowed[] = "%s：允许（不在监控目录内或未被规则命中）";
inline constexpr char kTextNotScanned[] = "%s：IIS 读取此文件时不检查关键字";
inline constexpr char kTextScannedNotAFile[] = "%s：IIS 读取此路径下的脚本时检查关键字（不是文件，未检查内容）";
inline constexpr char kTextScannedClean[] = "%s：检查关键字，内容中没有关键字，允许读取";
inline constexpr char kTextScannedNoKeyword[] = "%s：检查关键字，内容中没有关键字";
inline constexpr char kTextScannedUnreadable[] = "%s：检查关键字，但文件无法读取";
// Placeholders: the mode, the keyword, its file, the offset.
inline constexpr char kTextReadRefused[] = "%s：拒绝 IIS 读取，关键字“%s”（%s），位于第 %llu 字节";
// The web-shell detector's verdict, beside the keywords'.
inline constexpr char kTextDetector[] = "网页木马检测器";
inline constexpr char kTextDetectorNotScanned[] = "%s：IIS 读取此文件时不检查";
inline constexpr char kTextDetectorNoLanguage[] = "%s：不认识此类文件的脚本语言，未检查";
inline constexpr char kTextDetectorNotAFile[] = "%s：不是文件，未检查内容";
inline constexpr char kTextDetectorUnreadable[] = "%s：文件无法读取";
inline constexpr char kTextDetectorClean[] = "%s：未发现网页木马";
// Placeholders: the mode, the detector's rule, its family, the offset.
inline constexpr char kTextDetectorFound[] = "%s：判定为网页木马，规则 %s（%s 类），位于第 %llu 字节%s";
inline constexpr char kTextDetectorDecides[] = "，拒绝 IIS 读取";
inline constexpr char kTextDetectorKeywordFirst[] = "（关键字已先行拒绝）";
// Placeholders: the line, what happened there.
inline constexpr char kTextDetectorStep[] = "    第 %llu 行：%s";

// export / import. Placeholders as named.
inline constexpr char kTextExportHeading[] = "OrviFileMon 规则导出";
inline constexpr char kTextExported[] = "已导出到“%s”：规则列表 %d 个，条目共 %d 条";
inline constexpr char kTextCannotWrite[] = "无法写入“%s”";
inline constexpr char kTextCannotRead[] = "无法读取“%s”";
inline constexpr char kTextImportRefused[] = "导入中止，没有写入任何文件：";
inline constexpr char kTextListRefused[] = "%s：%s";
// Placeholders: the rule file, the entry, the longest entry its record holds.
inline constexpr char kTextEntryOutgrowsRecord[] = "%s：条目“%s”保存时（换成设备名或加上 *）超出记录能容纳的 %d 字节";
inline constexpr char kTextListChanges[] = "%s：新增 %d 条，删除 %d 条";
inline constexpr char kTextListUnchanged[] = "%s：没有变化";
inline constexpr char kTextAdded[] = "    + %s";
inline constexpr char kTextRemoved[] = "    - %s";
inline constexpr char kTextDryRun[] = "试运行：没有写入任何文件";
inline constexpr char kTextImported[] = "已写入 %d 个规则文件；点“重启文件监控”或运行 load.bat 后生效";
inline constexpr char kTextWriteFailedAfter[] = "写入中断：已写入 %d 个文件，其余保持原样";

// scan. Placeholders as named.
inline constexpr char kTextNoSuchFolder[] = "目录“%s”不存在或无法访问";
inline constexpr char kTextHitRead[] = "拒绝读取  %s  关键字“%s”（%s），第 %llu 字节";
inline constexpr char kTextHitChange[] = "拒绝修改  %s  %s：%s（%s）";
// Placeholders: the path, the detector's rule, its family, the offset.
inline constexpr char kTextHitShell[] = "拒绝读取  %s  网页木马检测器规则 %s（%s 类），第 %llu 字节";
// Placeholders: files, megabytes.
inline constexpr char kTextScanProgress[] = "已扫描 %llu 个文件，%.1f MB……";
// Placeholders: files, MB, seconds, hits, unreadable, links.
inline constexpr char kTextScanSummary[] =
    "扫描了 %llu 个文件（读取 %.1f MB），用时 %.1f 秒；命中 %llu 个；无法读取 %llu 个；跳过链接 %llu 个";

// keywords and import-keywords.
inline constexpr char kTextNoRecommendedSet[] = "程序中缺少推荐关键字集";
inline constexpr char kTextNoKeywordsInSet[] = "关键字文件中没有任何关键字";

// quarantine. Placeholders as named.
inline constexpr char kTextQuarantineLine[] = "%llu  %s  %s  %s（%s：%s），%llu 字节";
inline constexpr char kTextQuarantineGone[] = "（隔离的文件已不在）";
inline constexpr char kTextQuarantineCount[] = "隔离区共 %d 个文件";
inline constexpr char kTextManifestDamaged[] = "隔离清单中有 %d 行已损坏，已跳过";
inline constexpr char kTextManifestBusy[] = "隔离清单一直被占用或无法写入，请稍后重试";
inline constexpr char kTextNoSuchQuarantine[] = "隔离区中没有编号为 %s 的文件";
// Placeholder: the id.
inline constexpr char kTextRestoreNeedsTo[] = "编号 %s 的原路径未知（清单按隔离区中的文件补记），请用 --to 指定恢复到哪里";
inline constexpr char kTextRestoreTargetExists[] = "“%s”已存在，没有覆盖它；可用 --to 指定另一个位置";
inline constexpr char kTextRestoreFailed[] = "无法恢复到“%s”（Windows 错误 %lu）";
inline constexpr char kTextRestoreDamaged[] = "隔离的文件“%s”已损坏，没有恢复";
inline constexpr char kTextRestored[] = "已把编号 %s 的文件恢复到“%s”";
inline constexpr char kTextRestoredMayReturn[] =
    "注意：如果防护正在运行而规则仍禁止这个文件，它会被再次隔离；请先修改规则，或用 --to 恢复到别处";
inline constexpr char kTextPurged[] = "已删除 %d 个隔离文件，保留 %d 个";

} // namespace rules
