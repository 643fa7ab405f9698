#include "GuardLog.h"

#include "BenchFiles.h"
#include "GuardTexts.h"

#include <cstdlib>
#include <string_view>

namespace {

// The text of a format before its first placeholder, and between its first and second.
std::string_view Before(std::string_view format) { return format.substr(0, format.find("%s")); }
std::string_view Between(std::string_view format)
{
    const size_t first = format.find("%s") + 2;
    return format.substr(first, format.find("%s", first) - first);
}

// "无法处理 PATH：REASON - ACTION": the reason, or nothing when the text is no failure. The
// benchmark's paths hold no "：".
std::string ReasonIn(std::string_view text)
{
    const std::string_view prefix = Before(guard::kTextActionFailed), separator = Between(guard::kTextActionFailed);
    const size_t at = text.find(prefix);
    if (at == std::string_view::npos)
        return std::string();
    const size_t reason = text.find(separator, at + prefix.size());
    if (reason == std::string_view::npos)
        return std::string();
    const std::string_view rest = text.substr(reason + separator.size());
    return std::string(rest.substr(0, rest.find(" - ")));
}

} // namespace

uint64_t FailedAttempts::Logged() const
{
    uint64_t total = 0;
    for (const auto& [reason, count] : byReason)
        total += count;
    return total;
}

uint64_t LogSize(const std::string& log) { return ReadAll(log).size(); }

FailedAttempts ReadFailedAttempts(const std::string& log, uint64_t offset)
{
    FailedAttempts attempts;
    std::string text = ReadAll(log);
    // Emptied at its size limit meanwhile: all of it is new.
    text.erase(0, offset <= text.size() ? offset : 0);
    const std::string_view repeated = Before(guard::kTextRepeated);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const std::string reason = ReasonIn(line);
        if (reason.empty())
            continue;
        // "同一操作又发生 N 次：<the failure's line>"
        const size_t at = line.find(repeated);
        uint64_t count = 1;
        if (at != std::string_view::npos)
            count = std::strtoull(std::string(line.substr(at + repeated.size())).c_str(), nullptr, 10);
        attempts.byReason[reason] += count;
    }
    return attempts;
}
