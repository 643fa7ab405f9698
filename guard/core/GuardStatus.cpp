/*
 * Keeps a short history of action lines and renders the whole status as one text. Remember adds to
 * the history, and FormatGuardStatus only reads the state, leaving out the sections that have
 * nothing to tell, while the mode, the protected total and the counts are written every time.
 */
#include "GuardStatus.h"

#include "GuardTexts.h"

#include <cstdio>

namespace guard {

namespace {
template <typename... Args>
std::string Line(const char* format, Args... args)
{
    char buffer[1200];
    // snprintf cuts whatever exceeds the buffer, so the paths and action lines of unknown length
    // are appended to the text directly instead of passing through here.
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}
}

void GuardStatus::Remember(const std::string& time, const std::string& line)
{
    lastActions.push_back(time + "  " + line);
    // Trimmed after the append: the eleventh line pushes out the first, and ten remain.
    while (lastActions.size() > kLastActionsShown)
        lastActions.pop_front();
}

std::string FormatGuardStatus(const GuardStatus& status)
{
    std::string text = Line(kTextStatusGuard, status.mode == GuardMode::Audit ? kTextStatusModeAudit : kTextStatusModeEnforce);
    // The casts match %llu and %.1f, which variadic arguments do not convert to; 1572864 bytes
    // show as 1.5.
    text += Line(kTextStatusProtected, static_cast<unsigned long long>(status.protectedFiles),
                 static_cast<double>(status.baselineBytes) / (1024.0 * 1024.0));
    if (!status.detectionOnly.empty()) {
        text += Line(kTextStatusDetectionOnly, static_cast<unsigned long long>(status.detectionOnly.size()));
        for (const std::string& path : status.detectionOnly)
            text += "    " + path + "\r\n";
    }
    if (status.noBaseline)
        text += kTextStatusNoBaseline;
    if (!status.lostCopies.empty()) {
        text += Line(kTextStatusLostCopies, static_cast<unsigned long long>(status.lostCopies.size()));
        for (const std::string& path : status.lostCopies)
            text += "    " + path + "\r\n";
    }
    const GuardCounts& c = status.counts;
    text += Line(kTextStatusCounts, static_cast<unsigned long long>(c.quarantined), static_cast<unsigned long long>(c.restored),
                 static_cast<unsigned long long>(c.detectedOnly), static_cast<unsigned long long>(c.removedFolders),
                 static_cast<unsigned long long>(c.failed));
    if (!status.lastActions.empty()) {
        text += kTextStatusLast;
        for (const std::string& action : status.lastActions)
            text += "    " + action + "\r\n";
    }
    return text;
}

} // namespace guard
