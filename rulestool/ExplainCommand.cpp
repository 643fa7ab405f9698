// explain: every rule that applies to a path, and what each mode decides.
#include "Commands.h"
#include "Engine.h"
#include "JsonLine.h"
#include "LoadedRules.h"
#include "ScanFile.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <vector>

namespace rules {

namespace {

// False for a folder as well as for a path that does not exist or cannot be queried.
bool IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(policy::WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// RunExplain also uses NotAFile for a path outside the scan scope, so this value alone does not
// prove that the file is missing. Test the scope first.
enum class Content { NotAFile, Unreadable, Read };

// Both judges' verdicts on the file's content, read once in blocks to its end.
Content ReadContent(const policy::Engine& engine, const std::string& path, policy::FileContent& content)
{
    if (!IsFile(path))
        return Content::NotAFile;
    policy::Win32FileSystem files;
    policy::ContentJudges judges(engine);
    content = policy::ScanFile(files, path, policy::LanguageOfPath(path), judges, true);
    return content.unreadable ? Content::Unreadable : Content::Read;
}

std::string EntryText(const policy::RuleEntry& entry) { return policy::ShownEntry(entry); }
const char* ListName(const policy::RuleEntry& entry) { return policy::ListDisplayName(entry.list); }

// A refused verdict must carry its rule, which is used here without a test. An allowed one may
// carry the rule that allowed it, or none when no entry decided.
std::string ChangeLine(const char* mode, const policy::Verdict& verdict)
{
    if (verdict.refused)
        return Format(kTextChangeRefused, mode, EntryText(*verdict.rule).c_str(), ListName(*verdict.rule));
    if (verdict.rule)
        return Format(kTextChangeAllowedBy, mode, EntryText(*verdict.rule).c_str(), ListName(*verdict.rule));
    return Format(kTextChangeAllowed, mode);
}

// The list and entry are present only when a rule decided, whether it refused or allowed; with no
// rule the object is just {"refused":false}.
std::string VerdictJson(const policy::Verdict& verdict)
{
    JsonLine json;
    json.Add("refused", verdict.refused);
    if (verdict.rule)
        json.Add("list", ListName(*verdict.rule)).Add("entry", EntryText(*verdict.rule));
    return json.Text();
}

// Here "refused" means that the detector itself decided. When a keyword refused the read it is
// false, yet a finding is still written with its rule, family, offset and chain, so a reader of
// the JSON can see both.
std::string DetectorJson(bool scanned, bool judged, const policy::Verdict& read, const policy::FileContent& content)
{
    JsonLine json;
    json.Add("scanned", scanned && judged).Add("refused", read.refused && read.mode == policy::Mode::Detector);
    if (content.finding) {
        // The text starts as "[", so a size above 1 means that a step is already in and a comma is
        // due. Two steps give [{"line":3,"text":"a"},{"line":5,"text":"b"}]. AddRaw puts the array
        // in as it is, where Add would quote it as a string.
        std::string chain = "[";
        for (const policy::DetectorStep& step : content.finding->chain)
            chain += (chain.size() > 1 ? "," : "") +
                     JsonLine().Add("line", static_cast<int64_t>(step.line)).Add("text", step.text).Text();
        json.Add("rule", content.finding->rule)
            .Add("family", content.finding->family)
            .Add("offset", static_cast<int64_t>(content.finding->offset))
            .AddRaw("chain", chain + "]");
    }
    return json.Text();
}

// Gives one line with the reason why there is no finding, or the finding followed by its steps.
// The order of the tests matters: an unscanned path arrives with NotAFile, and a script of unknown
// language may have been read without a finding, so scope and language must be ruled out before
// the content is spoken of.
std::vector<std::string> DetectorLines(bool scanned, bool judged, Content read, const policy::Verdict& verdict,
                                       const policy::FileContent& content)
{
    if (!scanned)
        return {Format(kTextDetectorNotScanned, kTextDetector)};
    if (!judged)
        return {Format(kTextDetectorNoLanguage, kTextDetector)};
    if (read == Content::NotAFile)
        return {Format(kTextDetectorNotAFile, kTextDetector)};
    if (read == Content::Unreadable)
        return {Format(kTextDetectorUnreadable, kTextDetector)};
    if (!content.finding)
        return {Format(kTextDetectorClean, kTextDetector)};
    const policy::DetectorFinding& finding = *content.finding;
    // A finding does not always decide the read. The text says whether the detector refused it or
    // another mode did so first; it stays empty when the read is allowed in spite of the finding.
    const char* outcome = verdict.mode == policy::Mode::Detector ? kTextDetectorDecides
                          : verdict.refused                       ? kTextDetectorKeywordFirst
                                                                  : "";
    std::vector<std::string> lines = {Format(kTextDetectorFound, kTextDetector, finding.rule.c_str(), finding.family.c_str(),
                                             static_cast<unsigned long long>(finding.offset), outcome)};
    for (const policy::DetectorStep& step : finding.chain)
        lines.push_back(Format(kTextDetectorStep, static_cast<unsigned long long>(step.line), step.text.c_str()));
    return lines;
}

} // namespace

// Answers two questions about one path: whether strict and regular mode let it be changed, which
// the rules alone decide, and whether it may be read, which also depends on its content. Both
// output forms are built from the same verdicts. The command line must supply one operand, as
// operands[0] is taken without a test.
int RunExplain(const ToolCommand& command, Console& console)
{
    const std::string path = FullPath(command.operands[0]);
    policy::LoadedRules loaded = policy::LoadRules();
    // The rules move into the engine, so loaded.rules must not be used after this.
    const policy::Engine engine(std::move(loaded.rules));
    const policy::Explanation explanation = engine.Explain(path);
    const policy::ReadScope scope = engine.ScopeOfRead(path);
    policy::FileContent found;
    // The file is opened only when its path is in the scan scope. Otherwise found stays empty and
    // DecideRead gets neither a keyword nor a finding.
    const Content content = scope.scanned ? ReadContent(engine, path, found) : Content::NotAFile;
    const std::optional<policy::KeywordMatch>& match = found.keyword;
    const policy::Verdict read = engine.DecideRead(scope, found.keyword, found.finding);
    // One read verdict covers both judges; its mode tells which of them refused. The keyword part
    // must not claim a refusal that came from the detector.
    const bool keywordRefused = read.refused && read.mode == policy::Mode::Keyword;
    // The detector reads the scripts of the languages it knows.
    const bool judged = policy::LanguageOfPath(path) != policy::ScriptLanguage::Unknown;

    if (command.json) {
        std::string applies = "[";
        for (const policy::RuleEntry& entry : explanation.entries)
            applies += (applies.size() > 1 ? "," : "") +
                       JsonLine().Add("list", ListName(entry)).Add("entry", EntryText(entry)).Text();
        applies += "]";
        JsonLine keyword;
        // The entry and offset are added only for a keyword refusal, and "unreadable" only when it
        // is true, so a consumer must take a missing key as "does not apply".
        keyword.Add("scanned", scope.scanned).Add("refused", keywordRefused);
        if (keywordRefused)
            keyword.Add("entry", EntryText(*read.rule)).Add("offset", static_cast<int64_t>(read.keywordOffset));
        if (content == Content::Unreadable)
            keyword.Add("unreadable", true);
        console.Out(JsonLine()
                        .Add("path", policy::Shown(path))
                        .AddRaw("rules", applies)
                        .AddRaw("strict", VerdictJson(explanation.strict))
                        .AddRaw("regular", VerdictJson(explanation.regular))
                        .AddRaw("keyword", keyword.Text())
                        .AddRaw("detector", DetectorJson(scope.scanned, judged, read, found))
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
        // The first case that fits is printed. A match comes before the unreadable case, so a
        // keyword found is still reported when the file could not be read through. In the last
        // case no keyword matched, but the detector may have refused the read; the wording then
        // changes so that the file is not called clean.
        if (!scope.scanned)
            console.Out(Format(kTextNotScanned, kTextKeyword));
        else if (match)
            console.Out(Format(kTextReadRefused, kTextKeyword, EntryText(*read.rule).c_str(), ListName(*read.rule),
                               static_cast<unsigned long long>(read.keywordOffset)));
        else if (content == Content::NotAFile)
            console.Out(Format(kTextScannedNotAFile, kTextKeyword));
        else if (content == Content::Unreadable)
            console.Out(Format(kTextScannedUnreadable, kTextKeyword));
        else
            console.Out(Format(read.refused ? kTextScannedNoKeyword : kTextScannedClean, kTextKeyword));
        for (const std::string& line : DetectorLines(scope.scanned, judged, content, read, found))
            console.Out(line);
    }
    // Any one refusal counts as a finding, be it strict, regular or read.
    const bool refused = explanation.strict.refused || explanation.regular.refused || read.refused;
    // An unreadable file outranks findings: if strict mode refuses the change and the content
    // cannot be read, the result is kExitError. A missing file is no error, and the verdicts set
    // the code.
    return content == Content::Unreadable ? kExitError : refused ? kExitFindings : kExitClean;
}

} // namespace rules
