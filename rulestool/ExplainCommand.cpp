// explain: every rule that applies to a path, and what each mode decides.
#include "Commands.h"
#include "Engine.h"
#include "JsonLine.h"
#include "LoadedRules.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <vector>

namespace rules {

namespace {

bool IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(policy::WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

enum class Content { NotAFile, Unreadable, Clean, Refused };

// The keyword verdict on the file's content, read once in blocks.
Content ScanContent(const policy::Engine& engine, const std::string& path, std::optional<policy::KeywordMatch>& match)
{
    if (!IsFile(path))
        return Content::NotAFile;
    policy::Win32FileSystem files;
    std::unique_ptr<policy::FileReader> reader = files.Open(path);
    if (!reader)
        return Content::Unreadable;
    policy::KeywordStream stream(engine.Keywords());
    std::vector<char> buffer(1 << 20);
    for (;;) {
        long long got = reader->Read(buffer.data(), buffer.size());
        if (got < 0)
            return Content::Unreadable;
        if (got == 0 || stream.Feed(buffer.data(), static_cast<size_t>(got)))
            break;
    }
    match = stream.Match();
    return match ? Content::Refused : Content::Clean;
}

std::string EntryText(const policy::RuleEntry& entry) { return policy::ShownEntry(entry); }
const char* ListName(const policy::RuleEntry& entry) { return policy::ListDisplayName(entry.list); }

std::string ChangeLine(const char* mode, const policy::Verdict& verdict)
{
    if (verdict.refused)
        return Format(kTextChangeRefused, mode, EntryText(*verdict.rule).c_str(), ListName(*verdict.rule));
    if (verdict.rule)
        return Format(kTextChangeAllowedBy, mode, EntryText(*verdict.rule).c_str(), ListName(*verdict.rule));
    return Format(kTextChangeAllowed, mode);
}

std::string VerdictJson(const policy::Verdict& verdict)
{
    JsonLine json;
    json.Add("refused", verdict.refused);
    if (verdict.rule)
        json.Add("list", ListName(*verdict.rule)).Add("entry", EntryText(*verdict.rule));
    return json.Text();
}

} // namespace

int RunExplain(const ToolCommand& command, Console& console)
{
    const std::string path = FullPath(command.operands[0]);
    policy::LoadedRules loaded = policy::LoadRules();
    const policy::Engine engine(std::move(loaded.rules));
    const policy::Explanation explanation = engine.Explain(path);
    const policy::ReadScope scope = engine.ScopeOfRead(path);
    std::optional<policy::KeywordMatch> match;
    const Content content = scope.scanned ? ScanContent(engine, path, match) : Content::NotAFile;
    const policy::Verdict read = engine.DecideRead(scope, match);

    if (command.json) {
        std::string applies = "[";
        for (const policy::RuleEntry& entry : explanation.entries)
            applies += (applies.size() > 1 ? "," : "") +
                       JsonLine().Add("list", ListName(entry)).Add("entry", EntryText(entry)).Text();
        applies += "]";
        JsonLine keyword;
        keyword.Add("scanned", scope.scanned).Add("refused", read.refused);
        if (read.refused)
            keyword.Add("entry", EntryText(*read.rule)).Add("offset", static_cast<int64_t>(read.keywordOffset));
        if (content == Content::Unreadable)
            keyword.Add("unreadable", true);
        console.Out(JsonLine()
                        .Add("path", policy::Shown(path))
                        .AddRaw("rules", applies)
                        .AddRaw("strict", VerdictJson(explanation.strict))
                        .AddRaw("regular", VerdictJson(explanation.regular))
                        .AddRaw("keyword", keyword.Text())
                        .Text());
    } else {
        console.Out(Format(kTextExplainPath, policy::Shown(path).c_str()));
        console.Out(kTextRulesThatApply);
        for (const policy::RuleEntry& entry : explanation.entries)
            console.Out(Format(kTextExplainEntry, ListName(entry), EntryText(entry).c_str(),
                               kListTitles[static_cast<int>(entry.list)]));
        if (explanation.entries.empty())
            console.Out(kTextExplainNoEntry);
        console.Out(ChangeLine(kTextStrict, explanation.strict));
        console.Out(ChangeLine(kTextRegular, explanation.regular));
        if (!scope.scanned)
            console.Out(Format(kTextNotScanned, kTextKeyword));
        else if (read.refused)
            console.Out(Format(kTextReadRefused, kTextKeyword, EntryText(*read.rule).c_str(), ListName(*read.rule),
                               static_cast<unsigned long long>(read.keywordOffset)));
        else if (content == Content::NotAFile)
            console.Out(Format(kTextScannedNotAFile, kTextKeyword));
        else if (content == Content::Unreadable)
            console.Out(Format(kTextScannedUnreadable, kTextKeyword));
        else
            console.Out(Format(kTextScannedClean, kTextKeyword));
    }
    const bool refused = explanation.strict.refused || explanation.regular.refused || read.refused;
    return content == Content::Unreadable ? kExitError : refused ? kExitFindings : kExitClean;
}

} // namespace rules
