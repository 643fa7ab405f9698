/*
 * Takes the rule lists from the policy loader, turns them into reports and publishes those as a
 * status file and an event. LoadAndReport runs the whole chain, while ReportLists and
 * ReportAndWriteStatus let a caller enter it with lists already loaded or reports already made.
 * Files are held only once LoadRules has returned.
 */
#include "RuleLoader.h"

#include "FilterTexts.h"
#include "RuleList.h"
#include "SharingRetry.h"
#include "ShownText.h"
#include "StatusReport.h"
#include "VolumeDevices.h"
#include "WholeFile.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace ff {

void HeldFiles::Hold(const char* path)
{
    auto file = std::make_unique<CFile>();
    // A file that cannot be opened is left out without an error, so Count can be lower than the
    // number of Hold calls.
    if (OpenWithSharingRetry(*file, path, CFile::modeRead | CFile::shareDenyWrite | CFile::modeNoTruncate))
        m_files.push_back(std::move(file));
}

namespace {

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString Now()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    CString text;
    text.Format("%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// The folder part of a path, without its trailing backslash.
CString FolderOf(const char* path)
{
    CString folder = path;
    int slash = folder.ReverseFind('\\');
    // "C:\a\b.txt" gives "C:\a"; a bare "b.txt" gives an empty string, as does a path whose only
    // backslash comes first.
    return slash > 0 ? folder.Left(slash) : CString();
}

} // namespace

std::vector<ListReport> ReportLists(const policy::LoadedRules& loaded, HeldFiles* held)
{
    std::vector<ListReport> reports;
    for (size_t i = 0; i < loaded.lists.size(); ++i) {
        const policy::LoadedList& list = loaded.lists[i];
        // Shown as every text of the guard's status is: ^ doubled.
        std::vector<std::string> shown;
        for (const std::string& entry : list.shown)
            shown.push_back(policy::ShownCodePage936(entry));
        ListReport report = ReportRuleList(*list.file, list.stored, shown);
        report.path = list.path.c_str();
        reports.push_back(std::move(report));
        // Only existence counts here, so a list that is empty or damaged is held too.
        if (held && Exists(list.path.c_str()))
            held->Hold(list.path.c_str());
    }
    return reports;
}

std::vector<ListReport> LoadRuleLists(const char* configFolder, HeldFiles* held)
{
    return ReportLists(policy::LoadRules(configFolder), held);
}

std::vector<ListReport> LoadAndReport(const char* configFolder, const char* statusFile, EventSink& events,
                                      HeldFiles* held)
{
    return ReportAndWriteStatus(LoadRuleLists(configFolder, held), statusFile, events);
}

std::vector<ListReport> ReportAndWriteStatus(std::vector<ListReport> reports, const char* statusFile, EventSink& events)
{
    CString status = FormatStatus(reports, Now());
    // Makes the last folder level only. The result is ignored, since an existing folder also makes
    // the call fail; the write below shows whether the folder is usable.
    CreateDirectoryA(FolderOf(statusFile), nullptr);
    // A failed write gets its own event and does not stop the load event that follows.
    if (!ReplaceWholeFile(statusFile, status.GetString(), static_cast<size_t>(status.GetLength()))) {
        CString message;
        message.Format(text::kEventStatusNotWritten, statusFile);
        events.Report(true, message);
    }
    bool problems = false;
    // FormatLoadEvent sets problems, so it must finish before the flag is passed to Report.
    CString message = FormatLoadEvent(reports, problems);
    events.Report(problems, message);
    return reports;
}

} // namespace ff
