// qelFileMonRules: the rule lists from the command line; see UsageText for the commands.
#include "Commands.h"
#include "ToolTexts.h"
#include "Win32FileSystem.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Turns the command line into a ToolCommand, sets up the console and hands both to the function
// for the verb, whose result becomes the exit code of the process.
int main()
{
    // Wide arguments, so that a path names any file Windows allows; UTF-8 from here on.
    std::vector<std::string> arguments;
    int argc = 0;
    // The array and its strings are one block, so the single LocalFree below releases them all. If
    // the call fails, the argument list stays empty and goes to the parser like that.
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        // Starts at 1 because the first element is the program's own name.
        for (int i = 1; i < argc; ++i) {
            arguments.emplace_back();
            policy::NarrowName(argv[i], arguments.back());
        }
        LocalFree(argv);
    }
    rules::ToolCommand command;
    std::string error;
    const bool parsed = rules::ParseToolCommand(arguments, command, error);
    // The output encoding is read from the raw arguments, not from the parsed command, so that a
    // parse error is also written in the encoding asked for. Asking for JSON implies UTF-8.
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
    case rules::Verb::BaselinePublish: return rules::RunPublish(command, console);
    }
    // Reached only by a verb without a case above.
    return rules::kExitUsage;
}
