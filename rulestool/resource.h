// Resource ids of qelFileMonRules.
#pragma once

#define IDR_RECOMMENDED_KEYWORDS 201
