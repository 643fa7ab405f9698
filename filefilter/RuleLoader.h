// Reads the twelve rule list files at the filter's start and reports what it found.
#pragma once
#include "CFile.h"
#include "EventSink.h"
#include "LoadedRules.h"
#include "RuleLists.h"

#include <memory>
#include <vector>

namespace ff {

// Rule files kept open after loading, with read sharing only, like the real filter holds them.
class HeldFiles {
public:
    void Hold(const char* path);
    void Release() { m_files.clear(); }
    int Count() const { return static_cast<int>(m_files.size()); }

private:
    std::vector<std::unique_ptr<CFile>> m_files;
};

// Reads every list of kAllRuleFiles from configFolder, in their order. With held, each file
// that exists stays open in it.
std::vector<ListReport> LoadRuleLists(const char* configFolder, HeldFiles* held);

// The reports of the lists as the engine's loader read them. With held, each file that exists stays
// open in it.
std::vector<ListReport> ReportLists(const policy::LoadedRules& loaded, HeldFiles* held);

// Writes the status file of the lists (its folder made if missing) and reports them to events.
std::vector<ListReport> ReportAndWriteStatus(std::vector<ListReport> reports, const char* statusFile, EventSink& events);

// Loads the lists, writes the status file and reports to events. Returns the reports.
std::vector<ListReport> LoadAndReport(const char* configFolder, const char* statusFile, EventSink& events,
                                      HeldFiles* held);

} // namespace ff
