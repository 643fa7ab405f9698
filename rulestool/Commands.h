// The commands of qelFileMonRules; each returns its exit code.
#pragma once
#include "Console.h"
#include "Format.h"
#include "ToolCommand.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rules {

int RunList(const ToolCommand& command, Console& console);
int RunCheck(const ToolCommand& command, Console& console);
int RunExplain(const ToolCommand& command, Console& console);
int RunExport(const ToolCommand& command, Console& console);
int RunImport(const ToolCommand& command, Console& console);
int RunScan(const ToolCommand& command, Console& console);
int RunKeywords(const ToolCommand& command, Console& console);
int RunImportKeywords(const ToolCommand& command, Console& console);
int RunQuarantine(const ToolCommand& command, Console& console);
int RunBaseline(const ToolCommand& command, Console& console);
int RunPublish(const ToolCommand& command, Console& console);
// Whether the guard's service (qelFileMon) is running.
bool GuardRunning();
// Who asks and when, as a request to the guard records it: "user yyyy-mm-dd hh:mm:ss".
std::string UserAndTime();

// Replaces the lists that have a text (list text, one entry a line), each through the same
// normalisation and validation as its editor's save, all or none: when one is refused nothing is
// written. Prints what changes in each list; with dryRun writes nothing.
int ApplyListTexts(const std::array<std::optional<std::string>, 12>& texts, bool dryRun, Console& console);

// Prints that the import wrote nothing, then the errors (the first twenty, then how many more);
// returns kExitError.
int RefuseImport(const std::vector<std::string>& errors, Console& console);

// The path (UTF-8) made absolute against the current folder.
std::string FullPath(const std::string& path);
// Writes the bytes to the path through a flushed temporary renamed over it; false on a failure.
bool WriteTextFile(const std::string& path, const std::string& bytes);

using policy::Format;

} // namespace rules
