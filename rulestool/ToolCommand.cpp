/*
 * Turns the words of the command line into a ToolCommand, driven by a table of verbs.
 * ParseToolCommand finds the row for the first word or two, sorts the remaining words into options
 * and operands, and holds them against the row's option mask and operand limits. Rules the table
 * cannot express come last. The first fault ends the parse with its text in error, and command may
 * be partly filled by then.
 */
#include "ToolCommand.h"

#include "ToolTexts.h"

#include <cstdlib>

namespace rules {

namespace {

// Each option is a bit of its own, so that a table row can hold a set of them and the parser can
// note which were given.
enum Option : unsigned {
    kUtf8 = 1,
    kJson = 2,
    kDryRun = 4,
    kMerge = 8,
    kRecommended = 16,
    kTo = 32,
    kOlderThan = 64,
    kNoDetector = 128,
};

// Both operand limits are inclusive. The baseline rows use second as well, for accept and publish.
struct VerbForm {
    const char* first;
    const char* second;   // the word after "quarantine", else null
    Verb verb;
    int minOperands;
    int maxOperands;      // -1: any number
    unsigned options;     // besides --utf8, which every verb takes
};

// A row without a second word matches on the first word alone and ends the search, so rows that
// share a first word must each have a second.
const VerbForm kForms[] = {
    {"list", nullptr, Verb::List, 0, 1, kJson},
    {"check", nullptr, Verb::Check, 0, 0, kJson},
    {"explain", nullptr, Verb::Explain, 1, 1, kJson},
    {"export", nullptr, Verb::Export, 1, 1, 0},
    {"import", nullptr, Verb::Import, 1, 1, kDryRun},
    {"scan", nullptr, Verb::Scan, 1, -1, kJson | kNoDetector},
    {"keywords", nullptr, Verb::Keywords, 0, 0, kRecommended},
    {"import-keywords", nullptr, Verb::ImportKeywords, 0, 1, kRecommended | kMerge | kDryRun},
    {"quarantine", "list", Verb::QuarantineList, 0, 0, kJson},
    {"quarantine", "restore", Verb::QuarantineRestore, 1, 1, kTo},
    {"quarantine", "purge", Verb::QuarantinePurge, 0, 0, kOlderThan},
    {"baseline", "accept", Verb::BaselineAccept, 0, -1, 0},
    {"baseline", "publish", Verb::BaselinePublish, 2, 2, 0},
};

// Five digits at most keep the value up to 99999, so atoi cannot overflow. A sign is refused, "0"
// is accepted, and days is untouched on failure.
bool IsDays(const std::string& text, int& days)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    days = std::atoi(text.c_str());
    return true;
}

} // namespace

bool ParseToolCommand(const std::vector<std::string>& arguments, ToolCommand& command, std::string& error)
{
    command = ToolCommand();
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "/?" || arguments[0] == "help") {
        command.verb = Verb::Help;
        // With no arguments the comma expression sets the error and yields false; a help word
        // gives true, and whatever follows it is ignored.
        return !arguments.empty() || (error = kTextNoCommand, false);
    }
    const VerbForm* form = nullptr;
    size_t next = 1;
    for (const VerbForm& candidate : kForms) {
        if (arguments[0] != candidate.first)
            continue;
        if (!candidate.second) {
            form = &candidate;
            break;
        }
        if (arguments.size() > 1 && arguments[1] == candidate.second) {
            form = &candidate;
            next = 2;
            break;
        }
    }
    if (!form) {
        error = arguments[0] == "quarantine" ? std::string(kTextQuarantineVerb) : kTextUnknownCommand + arguments[0];
        return false;
    }
    command.verb = form->verb;

    // option stays 0 for --utf8 and for operands, which lets them pass the mask test below.
    unsigned seen = 0;
    for (size_t i = next; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        unsigned option = 0;
        if (arg == "--utf8")
            command.utf8 = true;
        else if (arg == "--json")
            option = kJson, command.json = true;
        else if (arg == "--dry-run")
            option = kDryRun, command.dryRun = true;
        else if (arg == "--merge")
            option = kMerge, command.merge = true;
        else if (arg == "--no-detector")
            option = kNoDetector, command.noDetector = true;
        else if (arg == "--recommended")
            option = kRecommended, command.recommended = true;
        else if (arg == "--to" || arg == "--older-than") {
            option = arg == "--to" ? kTo : kOlderThan;
            if (i + 1 >= arguments.size()) {
                error = arg + kTextNeedsValue;
                return false;
            }
            // The next word is taken as the value whatever it looks like, and stepping over it
            // keeps it from becoming an operand.
            const std::string& value = arguments[++i];
            if (option == kTo)
                command.to = value;
            else if (!IsDays(value, command.olderThanDays)) {
                error = kTextOlderThanDays;
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            error = kTextUnknownOption + arg;
            return false;
        } else {
            command.operands.push_back(arg);
        }
        // For "list --merge" the row's mask is 2 and the option 8; they share no bit, so it is
        // refused.
        if (option && !(form->options & option)) {
            error = arg + kTextOptionNotFor + arguments[0];
            return false;
        }
        seen |= option;
    }

    const int operands = static_cast<int>(command.operands.size());
    if (operands < form->minOperands || (form->maxOperands >= 0 && operands > form->maxOperands)) {
        error = kTextOperandCount + arguments[0];
        return false;
    }
    // The keyword set comes from a file or is the recommended one: one of the two.
    if (form->verb == Verb::ImportKeywords && (operands == 1) == command.recommended) {
        // At most one operand is left by the count check, so the two sides are equal when both
        // sources are given (1 and true) or neither is (0 and false).
        error = kTextKeywordSource;
        return false;
    }
    if (form->verb == Verb::Keywords && !command.recommended) {
        error = kTextKeywordsRecommended;
        return false;
    }
    // Purging has no default age: the bit shows that the user gave one, and "--older-than 0"
    // counts as given.
    if (form->verb == Verb::QuarantinePurge && !(seen & kOlderThan)) {
        error = kTextPurgeNeedsAge;
        return false;
    }
    return true;
}

const char* UsageText() { return kTextUsage; }

} // namespace rules
