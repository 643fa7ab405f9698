// The command line of qelFileMonRules: a verb, its operands and its options.
#pragma once
#include <string>
#include <vector>

namespace rules {

enum class Verb {
    Help,
    List,
    Check,
    Explain,
    Export,
    Import,
    Scan,
    Keywords,
    ImportKeywords,
    QuarantineList,
    QuarantineRestore,
    QuarantinePurge,
    BaselineAccept,
    BaselinePublish,
};

struct ToolCommand {
    Verb verb = Verb::Help;
    std::vector<std::string> operands;
    bool utf8 = false;          // output in UTF-8 instead of code page 936
    bool json = false;          // one JSON object a line (UTF-8)
    bool dryRun = false;        // tell what would change, change nothing
    bool merge = false;         // add to a list instead of replacing it
    bool recommended = false;   // the recommended keyword set
    std::string to;             // where a restored file goes
    int olderThanDays = -1;
    bool noDetector = false;    // scan with the keywords alone
};

// Exit codes of every command.
enum ExitCode : int {
    kExitClean = 0,
    kExitFindings = 1,   // warnings, or hits of a scan
    kExitError = 2,
    kExitUsage = 3,
};

// False, with the reason in error, for a command line that names no verb, an unknown one, a
// missing or extra operand, or an option the verb does not take.
bool ParseToolCommand(const std::vector<std::string>& arguments, ToolCommand& command, std::string& error);

// The usage text, one line a command.
const char* UsageText();

} // namespace rules
