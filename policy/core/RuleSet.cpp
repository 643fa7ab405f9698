/*
 * Turns a list number into its rule file's name, guarded by a compile-time count.
 */
#include "RuleSet.h"

#include "RuleFiles.h"

namespace policy {

static_assert(sizeof(kAllRuleFiles) / sizeof(kAllRuleFiles[0]) == kListCount, "one rule file per list");

const char* ListDisplayName(ListId list) { return kAllRuleFiles[static_cast<size_t>(list)]->name; }

} // namespace policy
