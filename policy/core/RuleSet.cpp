#include "RuleSet.h"

#include "RuleFiles.h"

#include <cstring>

namespace policy {

static_assert(sizeof(kAllRuleFiles) / sizeof(kAllRuleFiles[0]) == kListCount, "one rule file per list");

const char* ListDisplayName(ListId list)
{
    const char* path = kAllRuleFiles[static_cast<size_t>(list)]->path;
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

} // namespace policy
