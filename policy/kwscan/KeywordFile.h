// The keyword file of kwscan: one keyword a line; blank lines and lines starting with '#' left out.
#pragma once
#include <string>
#include <vector>

namespace policy {

// Lines trimmed of single-byte white space (CR LF or LF endings).
std::vector<std::string> ParseKeywordLines(const std::string& text);

} // namespace policy
