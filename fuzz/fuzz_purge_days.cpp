// Any bytes as the DAYS of `quarantine purge --older-than`: taken only when a plain reading takes
// it (one to five ASCII digits), with the same value; and any bytes cut at zero bytes as a whole
// command line never crash the parser.
#include "ToolCommand.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The plain reading: one to five decimal digits, nothing else.
bool ReferenceDays(const std::string& text, int& days)
{
    if (text.empty() || text.size() > 5)
        return false;
    days = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        days = days * 10 + (c - '0');
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    rules::ToolCommand command;
    std::string error;
    const bool taken = rules::ParseToolCommand({"quarantine", "purge", "--older-than", text}, command, error);
    int expected = -1;
    if (taken != ReferenceDays(text, expected))
        std::abort();
    if (taken && (command.olderThanDays != expected || command.verb != rules::Verb::QuarantinePurge))
        std::abort();
    if (!taken && error.empty())
        std::abort();

    std::vector<std::string> arguments;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        arguments.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (rules::ParseToolCommand(arguments, command, error) && command.verb == rules::Verb::QuarantinePurge &&
        command.olderThanDays < 0)
        std::abort();
    return 0;
}
