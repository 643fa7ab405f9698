#include "Commands.h"
#include "RuleText.h"
#include "ToolTexts.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace rules {

std::string FullPath(const std::string& path)
{
    static char full[32768];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    return length > 0 && length < sizeof(full) ? std::string(full, length) : path;
}

int RefuseImport(const std::vector<std::string>& errors, Console& console)
{
    console.Err(kTextImportRefused);
    for (const std::string& error : ErrorsToShow(errors))
        console.Err(error);
    return kExitError;
}

} // namespace rules
