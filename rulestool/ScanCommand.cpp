// scan: the dry run over a web root, what protection would refuse as the files stand.
#include "Commands.h"
#include "Engine.h"
#include "JsonLine.h"
#include "LoadedRules.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "TreeScan.h"
#include "Win32FileSystem.h"

#include <windows.h>

namespace rules {

namespace {

const char* ChangeModeText(policy::Mode mode) { return mode == policy::Mode::Strict ? kTextStrict : kTextRegular; }

// Gives one line for a hit, and a refused read goes first: a file refused for both reading and
// changing shows only the read. The last return relies on a hit being a refusal of one or the
// other, since it dereferences the change's rule.
std::string HitLine(const policy::ScanHit& hit)
{
    // The detector's refusal is described by finding, a keyword's by rule, so the mode must be
    // tested before either is dereferenced.
    if (hit.read.refused && hit.read.mode == policy::Mode::Detector)
        return Format(kTextHitShell, policy::Shown(hit.path).c_str(), hit.read.finding->rule.c_str(), hit.read.finding->family.c_str(),
                      static_cast<unsigned long long>(hit.read.finding->offset));
    if (hit.read.refused)
        return Format(kTextHitRead, policy::Shown(hit.path).c_str(), policy::ShownEntry(*hit.read.rule).c_str(),
                      policy::ListDisplayName(hit.read.rule->list), static_cast<unsigned long long>(hit.read.keywordOffset));
    return Format(kTextHitChange, policy::Shown(hit.path).c_str(), ChangeModeText(hit.change.mode), policy::ShownEntry(*hit.change.rule).c_str(),
                  policy::ListDisplayName(hit.change.rule->list));
}

// An allowed verdict gives only "refused": false. A refused one adds either the detector's rule,
// family and offset or the list and entry, so a reader of the output must look at "mode" before
// expecting the other keys.
std::string VerdictJson(const policy::Verdict& verdict)
{
    JsonLine json;
    json.Add("refused", verdict.refused);
    if (verdict.refused && verdict.mode == policy::Mode::Detector) {
        json.Add("mode", policy::ModeName(verdict.mode))
            .Add("rule", verdict.finding->rule)
            .Add("family", verdict.finding->family)
            .Add("offset", static_cast<int64_t>(verdict.finding->offset));
    } else if (verdict.refused) {
        json.Add("mode", policy::ModeName(verdict.mode));
        json.Add("list", policy::ListDisplayName(verdict.rule->list)).Add("entry", policy::ShownEntry(*verdict.rule));
        // Only a keyword has a place in the content; the other rules reaching this branch get no
        // offset.
        if (verdict.mode == policy::Mode::Keyword)
            json.Add("offset", static_cast<int64_t>(verdict.keywordOffset));
    }
    return json.Text();
}

// A folder as the scan and the rules name it: absolute, without a trailing backslash but a root's.
bool ScanRootOf(const std::string& operand, policy::ScanRoot& root)
{
    // Stops at three characters so that "d:\" keeps its backslash, as "d:" alone would mean the
    // current folder of that drive. "d:\web\" becomes "d:\web".
    std::string path = FullPath(operand);
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    // A path that exists but is a file fails like a missing one, and both get the same message.
    const DWORD attributes = GetFileAttributesW(policy::WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    root = {path, path};
    return true;
}

} // namespace

// All operands are checked before the rules are loaded and the first folder is scanned, so a
// mistyped second folder ends the command without half a result.
int RunScan(const ToolCommand& command, Console& console)
{
    std::vector<policy::ScanRoot> roots;
    for (const std::string& operand : command.operands) {
        policy::ScanRoot root;
        if (!ScanRootOf(operand, root)) {
            console.Err(Format(kTextNoSuchFolder, policy::Shown(operand).c_str()));
            return kExitError;
        }
        roots.push_back(root);
    }
    policy::LoadedRules loaded = policy::LoadRules();
    // The rules are moved into the engine, so loaded.rules must not be read after this.
    const policy::Engine engine(std::move(loaded.rules),
                                command.noDetector ? policy::DetectorSetting::Off : policy::DetectorSetting::Enforce);
    policy::Win32FileSystem files;
    policy::TreeScan scan(engine, files);

    const ULONGLONG started = GetTickCount64();
    ULONGLONG lastProgress = started;
    // JSON carries both verdicts of a hit, while the text line names only the one HitLine chooses.
    // Both callbacks hold references to locals of this function, so the scan must not outlive it.
    scan.onHit = [&](const policy::ScanHit& hit) {
        if (command.json)
            console.Out(JsonLine()
                            .Add("path", policy::Shown(hit.path))
                            .AddRaw("read", VerdictJson(hit.read))
                            .AddRaw("change", VerdictJson(hit.change))
                            .Text());
        else
            console.Out(HitLine(hit));
    };
    // A line that tells a long scan is alive: once a second has gone, five times a second.
    scan.onProgress = [&](const policy::ScanCounters& counters, const std::string&) {
        // lastProgress starts equal to started, so the first line waits only for the full second.
        // Calls at 900, 1000, 1150 and 1210 ms print at 1000 and 1210.
        const ULONGLONG now = GetTickCount64();
        if (now - started < 1000 || now - lastProgress < 200)
            return;
        lastProgress = now;
        console.Progress(Format(kTextScanProgress, static_cast<unsigned long long>(counters.files),
                                static_cast<double>(counters.bytes) / (1024.0 * 1024.0)));
    };
    // One TreeScan goes through all the folders, and its counters are read once afterwards for a
    // single summary.
    for (const policy::ScanRoot& root : roots)
        scan.Scan(root);
    console.EndProgress();

    const policy::ScanCounters& counters = scan.Counters();
    const unsigned long long unreadable = counters.unreadableFiles + counters.unreadableDirectories;
    // Measured from after the rules were loaded, so the time covers the scanning alone.
    const double seconds = static_cast<double>(GetTickCount64() - started) / 1000.0;
    if (command.json)
        console.Out(JsonLine()
                        .Add("files", static_cast<int64_t>(counters.files))
                        .Add("bytes", static_cast<int64_t>(counters.bytes))
                        .Add("hits", static_cast<int64_t>(counters.hits))
                        .Add("unreadable", static_cast<int64_t>(unreadable))
                        .Add("skippedLinks", static_cast<int64_t>(counters.skippedLinks))
                        .Text());
    else
        console.Out(Format(kTextScanSummary, static_cast<unsigned long long>(counters.files),
                           static_cast<double>(counters.bytes) / (1024.0 * 1024.0), seconds,
                           static_cast<unsigned long long>(counters.hits), unreadable,
                           static_cast<unsigned long long>(counters.skippedLinks)));
    // Anything unreadable gives the findings code even without a hit, because that content was not
    // judged. Skipped links do not affect the code.
    return counters.hits || unreadable ? kExitFindings : kExitClean;
}

} // namespace rules
