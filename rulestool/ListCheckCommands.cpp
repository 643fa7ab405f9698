// list and check: the twelve files as the filter reads them.
#include "Commands.h"
#include "JsonLine.h"
#include "LoadedRules.h"
#include "Mbcs.h"
#include "RuleChecks.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "VolumeDevices.h"

#include <windows.h>

namespace rules {

namespace {

// These words are the value of "state" in the JSON output, kept apart from the translated
// sentences of StateLine. The empty string after the switch answers a value outside the four
// states, so the caller gets a valid string and not a null pointer.
const char* StateName(ListState state)
{
    switch (state) {
    case ListState::Loaded: return "loaded";
    case ListState::Empty: return "empty";
    case ListState::Missing: return "missing";
    case ListState::Unreadable: return "unreadable";
    }
    return "";
}

// Builds the one line that stands above a list's entries in the plain output. The index picks the
// title from kListTitles, so it must be the list's own position in loaded.lists. The entry count
// appears for a loaded list only.
std::string StateLine(const policy::LoadedList& list, int index, size_t entries)
{
    const char* title = kListTitles[index];
    std::string line;
    switch (list.stored.state) {
    case ListState::Loaded: line = Format(kTextListLoaded, list.file->name, title, static_cast<int>(entries)); break;
    case ListState::Empty: line = Format(kTextListEmpty, list.file->name, title); break;
    case ListState::Missing: line = Format(kTextListMissing, list.file->name, title); break;
    case ListState::Unreadable: line = Format(kTextListUnreadable, list.file->name, title); break;
    }
    // Damaged records are added to the line whatever the state is, so a list that loaded in part
    // still shows that something was lost.
    if (list.stored.damagedRecords > 0)
        line += Format(kTextListDamaged, list.stored.damagedRecords);
    return line;
}

// A list can be asked for by its full file name or by that name less its last four characters, in
// any letter case. With a file called abc.dat, both ABC.DAT and abc find it.
bool SameName(const std::string& asked, const char* name)
{
    const std::string withDat = std::string(name);
    const std::string withoutDat = withDat.substr(0, withDat.size() - 4);
    for (const std::string& candidate : {withDat, withoutDat}) {
        if (mbcs::CompareNoCase(asked.data(), asked.size(), candidate.data(), candidate.size()) == 0)
            return true;
    }
    return false;
}

// The first three characters of the system's Windows folder are the drive root: "C:\Windows" has
// length 10 and gives "C:\".
std::string SystemDriveRoot()
{
    char folder[MAX_PATH] = {};
    // On success the length leaves out the closing zero; when the buffer is too small it is the
    // size needed. A length of 0 or of MAX_PATH and more therefore means the buffer holds no
    // usable path, and the fallback is taken.
    UINT length = GetSystemWindowsDirectoryA(folder, MAX_PATH);
    return length >= 3 && length < MAX_PATH ? std::string(folder, 3) : std::string("C:\\");
}

} // namespace

// Without an operand every list is shown, with one just the list of that name. The exit code
// speaks for the lists shown: a damaged list that was not asked for changes nothing.
int RunList(const ToolCommand& command, Console& console)
{
    const policy::LoadedRules loaded = policy::LoadRules();
    bool shown = false, problems = false;
    for (int i = 0; i < policy::kListCount; ++i) {
        const policy::LoadedList& list = loaded.lists[static_cast<size_t>(i)];
        if (!command.operands.empty() && !SameName(command.operands[0], list.file->name))
            continue;
        shown = true;
        // Code page 936 as stored, in drive form; ^ doubled, as every shown text has it.
        std::vector<std::string> entries;
        for (const std::string& entry : list.shown)
            entries.push_back(policy::ShownCodePage936(entry));
        // Once set, this stays set for the rest of the loop. An empty list is no problem; a
        // missing one, an unreadable one or a single damaged record is.
        problems = problems || list.stored.state == ListState::Missing || list.stored.state == ListState::Unreadable ||
                   list.stored.damagedRecords > 0;
        if (command.json) {
            console.Out(JsonLine()
                            .Add("list", list.file->name)
                            .Add("path", policy::Shown(list.path))
                            .Add("state", StateName(list.stored.state))
                            .Add("entries", entries)
                            .Add("damagedRecords", static_cast<int64_t>(list.stored.damagedRecords))
                            .Text());
            // In JSON a list is one object with its entries inside, so the plain lines below must
            // not follow it.
            continue;
        }
        console.Out(StateLine(list, i, entries.size()));
        for (const std::string& entry : entries)
            console.Out(Format(kTextEntryLine, entry.c_str()));
    }
    // This is reached only with an operand, because without one the loop shows each list. That is
    // why operands[0] can be read here.
    if (!shown) {
        console.Err(Format(kTextNoSuchList, policy::Shown(command.operands[0]).c_str()));
        return kExitUsage;
    }
    return problems ? kExitFindings : kExitClean;
}

// Copies what LoadRules read into the plain structures of CheckRuleFiles, adds the facts about
// this machine's volumes, and prints the findings in the order they come back.
int RunCheck(const ToolCommand& command, Console& console)
{
    const policy::LoadedRules loaded = policy::LoadRules();
    std::array<ListToCheck, policy::kListCount> lists;
    for (int i = 0; i < policy::kListCount; ++i) {
        const policy::LoadedList& from = loaded.lists[static_cast<size_t>(i)];
        ListToCheck& list = lists[static_cast<size_t>(i)];
        list.file = from.file;
        list.state = from.stored.state;
        // The raw bytes go along with the decoded entries because record lengths, terminators and
        // dropped duplicates can be seen only in them.
        list.raw = from.raw;
        list.stored = from.stored.entries;
        list.shown = from.shown;
    }
    VolumeFacts volumes;
    volumes.systemDriveRoot = SystemDriveRoot();
    volumes.devices = ListDeviceLetters().Devices();

    int errors = 0, warnings = 0;
    for (const Finding& finding : CheckRuleFiles(lists, volumes)) {
        const bool error = finding.severity == Severity::Error;
        (error ? errors : warnings) += 1;
        // The finding carries the index of its list, so the array filled above and kAllRuleFiles
        // must keep the same order, or a finding would name the wrong file.
        const char* name = kAllRuleFiles[finding.list]->name;
        if (command.json)
            console.Out(JsonLine()
                            .Add("severity", error ? "error" : "warning")
                            .Add("list", name)
                            .Add("message", finding.message)
                            .Text());
        else
            console.Out(Format(error ? kTextFindingError : kTextFindingWarning, name, finding.message.c_str()));
    }
    // The totals are printed even when nothing was found. In JSON they form a last object of their
    // own, without a "list" key.
    if (command.json)
        console.Out(JsonLine().Add("errors", static_cast<int64_t>(errors)).Add("warnings", static_cast<int64_t>(warnings)).Text());
    else
        console.Out(Format(kTextCheckSummary, errors, warnings));
    // Errors outweigh warnings: one error and five warnings end with kExitError, five warnings
    // alone with kExitFindings.
    return errors ? kExitError : warnings ? kExitFindings : kExitClean;
}

} // namespace rules
