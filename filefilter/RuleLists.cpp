#include "RuleLists.h"

#include "RuleRecord.h"
#include "Scramble.h"
#include "ScrambleKey.h"

#include <cstring>

namespace ff {

const char* RuleFileName(const RuleFile& file)
{
    const char* name = std::strrchr(file.path, '\\');   // the paths are plain ASCII
    return name ? name + 1 : file.path;
}

ListReport UnreadRuleList(const RuleFile& file, ListState state)
{
    ListReport report;
    report.file = &file;
    report.path = file.path;
    report.state = state;
    return report;
}

ListReport ExamineRuleList(const RuleFile& file, const std::string& content, const DriveDeviceTable& drives)
{
    ListReport report = UnreadRuleList(file, ListState::Empty);
    const size_t width = static_cast<size_t>(file.recordWidth);
    if (content.size() < width) {
        // The one-space file is the empty list; any other short file is a broken record.
        if (content != " ")
            report.damagedRecords = 1;
        return report;
    }

    std::string plain = content;
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());
    const int wholeRecords = static_cast<int>(plain.size() / width);
    std::vector<CString> records = ParseRecords(plain, file.recordWidth);
    report.damagedRecords = wholeRecords - static_cast<int>(records.size()) + (plain.size() % width ? 1 : 0);

    for (CString& rule : records) {
        rule.Trim();
        if (rule.IsEmpty()) {
            ++report.damagedRecords;
            continue;
        }
        bool duplicate = false;
        for (const LoadedEntry& kept : report.entries)
            duplicate = duplicate || kept.rule.CompareNoCase(rule) == 0;
        if (duplicate)
            continue;
        LoadedEntry entry{rule, rule};
        if (file.useDeviceNames == 1)
            ConvertToDriveForm(entry.shown, drives);
        report.entries.push_back(std::move(entry));
    }
    if (!report.entries.empty())
        report.state = ListState::Loaded;
    return report;
}

} // namespace ff
