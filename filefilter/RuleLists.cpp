/*
 * Turns a decoded rule list into a ListReport that pairs each stored entry with the text shown for
 * it. Raw content is decoded first, then the shown texts are made with the drive table, and the
 * overload that takes ready-made texts builds the report.
 */
#include "RuleLists.h"

namespace ff {

ListReport ReportRuleList(const RuleFile& file, const DecodedRuleList& decoded, const std::vector<std::string>& shown)
{
    ListReport report;
    // Only a pointer is kept, so the RuleFile must outlive the report.
    report.file = &file;
    report.path = file.path;
    report.state = decoded.state;
    report.damagedRecords = decoded.damagedRecords;
    // With three entries and two shown texts, the third entry is shown as stored.
    for (size_t i = 0; i < decoded.entries.size(); ++i)
        report.entries.push_back({decoded.entries[i], i < shown.size() ? shown[i] : decoded.entries[i]});
    return report;
}

ListReport ReportRuleList(const RuleFile& file, const DecodedRuleList& decoded, const DriveDeviceTable& drives)
{
    std::vector<std::string> shown;
    for (const std::string& rule : decoded.entries) {
        CString entry(rule);
        if (file.useDeviceNames == 1)
            ConvertToDriveForm(entry, drives);
        shown.push_back(entry.Bytes());
    }
    return ReportRuleList(file, decoded, shown);
}

ListReport ExamineRuleList(const RuleFile& file, const std::string& content, const DriveDeviceTable& drives)
{
    return ReportRuleList(file, DecodeRuleEntries(content, file.recordWidth), drives);
}

} // namespace ff
