#include "RuleLists.h"

namespace ff {

ListReport ReportRuleList(const RuleFile& file, const DecodedRuleList& decoded, const DriveDeviceTable& drives)
{
    ListReport report;
    report.file = &file;
    report.path = file.path;
    report.state = decoded.state;
    report.damagedRecords = decoded.damagedRecords;
    for (const std::string& rule : decoded.entries) {
        LoadedEntry entry{rule, rule};
        if (file.useDeviceNames == 1)
            ConvertToDriveForm(entry.shown, drives);
        report.entries.push_back(std::move(entry));
    }
    return report;
}

ListReport ExamineRuleList(const RuleFile& file, const std::string& content, const DriveDeviceTable& drives)
{
    return ReportRuleList(file, DecodeRuleEntries(content, file.recordWidth), drives);
}

} // namespace ff
