/*
 * Looks the program's first argument up in a small table of switches; a null argument or one
 * without an entry gives Switch::none.
 */
#include "CommandLine.h"

#include "Mbcs.h"

#include <cstring>

namespace wd {

Switch ParseSwitch(const char* argument)
{
    static const struct {
        const char* text;
        Switch value;
    } kSwitches[] = {
        {"/install", Switch::install},
        {"/uninstall", Switch::uninstall},
        {"/start", Switch::start},
        {"/stop", Switch::stop},
    };
    if (!argument)
        return Switch::none;
    for (const auto& entry : kSwitches) {
        // Both full lengths are passed, so "/inst" does not match "/install".
        if (mbcs::CompareNoCase(argument, std::strlen(argument), entry.text, std::strlen(entry.text)) == 0)
            return entry.value;
    }
    return Switch::none;
}

} // namespace wd
