/*
 * Cuts the content at each CR LF; a last piece without one is left out.
 */
#include "LogLines.h"

std::vector<std::string> LogLinesWithoutTime(const std::string& content)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < content.size();) {
        size_t end = content.find("\r\n", at);
        if (end == std::string::npos)
            break;
        std::string line = content.substr(at, end - at);
        // The time fills offsets 0 to 18 and " - " 19 to 21, so text starts at 22.
        bool prefixed = line.size() > 22 && line[4] == '-' && line[7] == '-' && line.compare(19, 3, " - ") == 0;
        lines.push_back(prefixed ? line.substr(22) : "<no time prefix> " + line);
        at = end + 2;
    }
    return lines;
}
