// qelFileMonRules: the rule lists from the command line; see UsageText for the commands.
#include "Commands.h"
#include "ToolTexts.h"

#include <windows.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    rules::ToolCommand command;
    std::string error;
    const bool parsed = rules::ParseToolCommand(arguments, command, error);
    bool utf8 = false;
    for (const std::string& argument : arguments)
        utf8 = utf8 || argument == "--utf8" || argument == "--json";
    rules::Console console(utf8);
    if (!parsed) {
        console.Err(rules::Format("qelFileMonRules: %s", error.c_str()));
        console.Err(rules::UsageText());
        return rules::kExitUsage;
    }
    switch (command.verb) {
    case rules::Verb::Help: console.Out(rules::UsageText()); return rules::kExitClean;
    case rules::Verb::List: return rules::RunList(command, console);
    case rules::Verb::Check: return rules::RunCheck(command, console);
    case rules::Verb::Explain: return rules::RunExplain(command, console);
    case rules::Verb::Export: return rules::RunExport(command, console);
    case rules::Verb::Import: return rules::RunImport(command, console);
    case rules::Verb::Scan: return rules::RunScan(command, console);
    case rules::Verb::Keywords: return rules::RunKeywords(command, console);
    case rules::Verb::ImportKeywords: return rules::RunImportKeywords(command, console);
    case rules::Verb::QuarantineList:
    case rules::Verb::QuarantineRestore:
    case rules::Verb::QuarantinePurge: return rules::RunQuarantine(command, console);
    case rules::Verb::BaselineAccept: return rules::RunBaseline(command, console);
    }
    return rules::kExitUsage;
}
