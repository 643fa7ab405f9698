// export and import: the twelve lists as one text file, replaced all or none.
#include "Commands.h"
#include "ListEdits.h"
#include "LoadedRules.h"
#include "Mbcs.h"
#include "RuleList.h"
#include "RuleRecord.h"
#include "RuleText.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "VolumeDevices.h"
#include "WholeFile.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <vector>

namespace rules {

namespace {

// What the list's editor does to its text before the save: tidied, script types without dots,
// keywords with "*" normalised.
CString AsEditorSaves(const RuleFile& file, const std::string& text)
{
    // Lists are told apart by the address of their RuleFile, so the reference must be to the
    // shared object itself; a copy would match neither list and miss its own tidying.
    CString list(text);
    if (&file == &kScanScriptTypes)
        return TidyScriptTypes(list);
    if (&file == &kScanKeywords)
        return NormaliseKeywords(TidyListText(list));
    if (file.checkDirectories == 1)
        return TidyListText(list);
    return list;
}

// An entry as named in a message: its first 60 bytes, never half a character.
std::string Shortened(const std::string& entry)
{
    // The limit is tested before each step, so a two-byte character that starts at index 59 is
    // kept whole and the cut falls at 61. An entry of 60 single-byte characters comes back
    // unchanged; one of 61 gets its first 60 and the dots.
    size_t end = 0;
    while (end < entry.size() && end < 60)
        end += mbcs::CharLength(entry.data(), entry.size(), end);
    return end < entry.size() ? entry.substr(0, end) + "..." : entry;
}

// Splits at CR LF and drops empty lines; a last line without CR LF still counts. "a\r\n\r\nb"
// gives a and b: the search from 3 ends at 3 and adds nothing, the one from 5 finds no break and
// takes the rest.
std::vector<std::string> Lines(const CString& text)
{
    std::vector<std::string> lines;
    const std::string& bytes = text.Bytes();
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        if (end > at)
            lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Ignores case, so a list that differs from the stored one only in case, order or repetition
// yields no additions and no removals, and ApplyListTexts then leaves its file unwritten.
bool Holds(const std::vector<std::string>& list, const std::string& entry)
{
    for (const std::string& other : list) {
        if (mbcs::CompareNoCase(other.data(), other.size(), entry.data(), entry.size()) == 0)
            return true;
    }
    return false;
}

// One list that has passed its checks and waits for the write. content is the encoded file as
// WriteRuleFile takes it; added and removed both empty mean there is nothing to write.
struct Planned {
    const RuleFile* file;
    std::string content;
    std::vector<std::string> added, removed;
};

// The result counts only when ok is true: after a short read the buffer still has the file's full
// size. An empty file is a success.
std::string ReadTextFile(const std::string& path, bool& ok)
{
    std::string bytes;
    HANDLE file = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ok = file != INVALID_HANDLE_VALUE;
    if (!ok)
        return bytes;
    LARGE_INTEGER size{};
    // The limit also keeps the size within the DWORD that a single ReadFile takes; a file of
    // exactly 64 MB is refused already.
    ok = GetFileSizeEx(file, &size) && size.QuadPart < (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    return bytes;
}

} // namespace

// Works in passes: prepare and compare the lists given, stop if one was refused, print the
// changes, then write. No file is touched before the last pass, so a bad list cannot leave the
// others imported without it.
int ApplyListTexts(const std::array<std::optional<std::string>, 12>& texts, bool dryRun, Console& console)
{
    std::vector<Planned> plans;
    std::vector<std::string> refusals;
    DeviceLetters volumes = ListDeviceLetters();
    for (int i = 0; i < policy::kListCount; ++i) {
        if (!texts[static_cast<size_t>(i)])
            continue;
        const RuleFile& file = *kAllRuleFiles[i];
        Planned plan{&file, {}, {}, {}};
        CString refusal;
        std::vector<std::string> tooLong;
        // A refused list does not end the loop, so the user sees the refusals of all lists in one
        // run.
        if (!PrepareRuleFile(file.path, file.checkDirectories, file.recordWidth, file.useDeviceNames,
                             AsEditorSaves(file, *texts[static_cast<size_t>(i)]), plan.content, refusal, &tooLong)) {
            refusals.push_back(Format(kTextListRefused, file.name, refusal.GetString()));
            continue;
        }
        // Checked as typed already: these outgrew their record in device form or with "*" added.
        for (const std::string& entry : tooLong)
            refusals.push_back(Format(kTextEntryOutgrowsRecord, file.name, Shortened(entry).c_str(),
                                      MaxEntryLength(file.recordWidth)));
        if (!tooLong.empty())
            continue;
        // Compared as the editor would show both: the stored list and the one about to be stored.
        CString before;
        LoadRuleList(file, &before);
        const std::vector<std::string> was = Lines(before);
        // Decodes the prepared bytes instead of taking the typed text, so that tidying and added
        // stars show in the comparison.
        const std::vector<std::string> will = Lines(DecodeRuleList(plan.content, file.recordWidth,
                                                                    file.useDeviceNames == 1 ? &volumes : nullptr));
        for (const std::string& entry : will)
            if (!Holds(was, entry))
                plan.added.push_back(entry);
        for (const std::string& entry : was)
            if (!Holds(will, entry))
                plan.removed.push_back(entry);
        plans.push_back(std::move(plan));
    }
    if (!refusals.empty())
        return RefuseImport(refusals, console);

    for (const Planned& plan : plans) {
        if (plan.added.empty() && plan.removed.empty()) {
            console.Out(Format(kTextListUnchanged, plan.file->name));
            continue;
        }
        console.Out(Format(kTextListChanges, plan.file->name, static_cast<int>(plan.added.size()),
                           static_cast<int>(plan.removed.size())));
        for (const std::string& entry : plan.added)
            console.Out(Format(kTextAdded, entry.c_str()));
        for (const std::string& entry : plan.removed)
            console.Out(Format(kTextRemoved, entry.c_str()));
    }
    // The dry run has made every check and printed the changes by now; it returns the clean code
    // even when there are changes.
    if (dryRun) {
        console.Out(kTextDryRun);
        return kExitClean;
    }
    int written = 0;
    // A failed write ends the run: files written before it stay replaced, and the count tells the
    // user how many.
    for (const Planned& plan : plans) {
        if (plan.added.empty() && plan.removed.empty())
            continue;
        CString failure;
        if (!WriteRuleFile(plan.file->path, plan.content, failure)) {
            console.Err(failure.GetString());
            console.Err(Format(kTextWriteFailedAfter, written));
            return kExitError;
        }
        ++written;
    }
    console.Out(Format(kTextImported, written));
    return kExitClean;
}

int RunExport(const ToolCommand& command, Console& console)
{
    const policy::LoadedRules loaded = policy::LoadRules();
    const policy::RuleSet stored = policy::StoredRules(loaded);
    const std::string text = FormatRuleText(stored, kTextExportHeading);
    const std::string path = FullPath(command.operands[0]);
    if (!WriteTextFile(path, text)) {
        console.Err(Format(kTextCannotWrite, policy::Shown(path).c_str()));
        return kExitError;
    }
    // Counted over the same lists that were formatted, so the number matches the entry lines in
    // the file.
    int entries = 0;
    for (const auto& list : stored.lists)
        entries += static_cast<int>(list.size());
    console.Out(Format(kTextExported, policy::Shown(path).c_str(), policy::kListCount, entries));
    return kExitClean;
}

int RunImport(const ToolCommand& command, Console& console)
{
    bool read = false;
    const std::string text = ReadTextFile(command.operands[0], read);
    if (!read) {
        console.Err(Format(kTextCannotRead, policy::Shown(command.operands[0]).c_str()));
        return kExitError;
    }
    // One error in the text ends the import before any list is prepared, even if other sections
    // parsed well.
    const ParsedRuleText parsed = ParseRuleText(text);
    if (!parsed.errors.empty())
        return RefuseImport(parsed.errors, console);
    return ApplyListTexts(parsed.lists, command.dryRun, console);
}

} // namespace rules
