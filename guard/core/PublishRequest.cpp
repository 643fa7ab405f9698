/*
 * Turns publish requests and their answers into line-based text and back, and decides from the
 * present state of site and staging which files may be copied. Each text opens with a fixed header
 * line and must end in LF, which Complete checks before Lines splits the rest. A parser gives
 * nullopt at the first line that does not fit, so a half-read request never comes out. PlanPublish
 * copies nothing itself, it looks and hashes through GuardWorld: a refusal leaves no copies in the
 * plan, while a staged file whose hash differs is only left out of them.
 */
#include "PublishRequest.h"

#include "PathText.h"

namespace guard {

namespace {

constexpr char kHeader[] = "qelFileMon publish 1\n";
constexpr char kAnswerHeader[] = "qelFileMon published 1\n";

// The text must end in LF: without one after from, end is npos and end + 1 wraps to 0, so the
// split would begin again at the top. Both parsers call Complete first, which ensures it. Empty
// lines stay in the result, since the callers tell lines apart by position.
std::vector<std::string> Lines(const std::string& text, size_t from)
{
    std::vector<std::string> lines;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool Complete(const std::string& text, const char* header, size_t headerSize)
{
    return !text.empty() && text.back() == '\n' && text.compare(0, headerSize, header) == 0;
}

// A relative name that stays below its folder: no empty, "." or ".." part, no drive, no stream.
bool StaysBelow(const std::string& relative)
{
    // The split below knows only the backslash, so "a/../b" would pass as a single part if "/"
    // were let through.
    if (relative.find(':') != std::string::npos || relative.find('/') != std::string::npos)
        return false;
    size_t at = 0;
    while (true) {
        const size_t end = relative.find('\\', at);
        // "css\site.css" gives the parts "css" and "site.css" and passes; "css\" ends in an empty
        // part and fails, as does an empty name.
        const std::string part = relative.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        at = end + 1;
    }
}

std::string Parent(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string FormatPublishRequest(const PublishRequest& request)
{
    std::string text = kHeader + request.who + "\n" + request.source + "\n" + request.target + "\n";
    for (const PublishRequest::File& file : request.files)
        text += ToHex(file.hash) + " " + file.relative + "\n";
    return text;
}

std::optional<PublishRequest> ParsePublishRequest(const std::string& text)
{
    if (!Complete(text, kHeader, sizeof(kHeader) - 1))
        return std::nullopt;
    const std::vector<std::string> lines = Lines(text, sizeof(kHeader) - 1);
    // Three fixed lines and at least one file line. An empty who is accepted, an empty source or
    // target is not.
    if (lines.size() < 4 || lines[1].empty() || lines[2].empty())
        return std::nullopt;
    PublishRequest request;
    request.who = lines[0];
    request.source = lines[1];
    request.target = lines[2];
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        PublishRequest::File file;
        // 64 hex digits, a space at index 64, the name from index 65. A line of exactly 65
        // characters gives an empty name, the form used for a single staged file.
        if (line.size() < 65 || line[64] != ' ' || !DigestFromHex(line.substr(0, 64), file.hash))
            return std::nullopt;
        file.relative = line.substr(65);
        request.files.push_back(file);
    }
    return request;
}

std::string FormatPublishAnswer(const PublishAnswer& answer)
{
    std::string text = kAnswerHeader;
    // A non-empty refused wins: the placed count is then not written and reads back as 0.
    text += answer.refused.empty() ? "placed " + std::to_string(answer.placed) + "\n" : "refused " + answer.refused + "\n";
    for (const std::string& path : answer.notTaken)
        text += "not " + path + "\n";
    return text;
}

std::optional<PublishAnswer> ParsePublishAnswer(const std::string& text)
{
    if (!Complete(text, kAnswerHeader, sizeof(kAnswerHeader) - 1))
        return std::nullopt;
    const std::vector<std::string> lines = Lines(text, sizeof(kAnswerHeader) - 1);
    if (lines.empty())
        return std::nullopt;
    PublishAnswer answer;
    // A bare "refused " is turned down, since an empty refused would read as a publish carried
    // out. The count may have at most 19 digits, and 9999999999999999999 is still below 2^64, so
    // stoull cannot throw for range.
    if (lines[0].compare(0, 8, "refused ") == 0 && lines[0].size() > 8) {
        answer.refused = lines[0].substr(8);
    } else if (lines[0].compare(0, 7, "placed ") == 0 && lines[0].size() > 7 &&
               lines[0].find_first_not_of("0123456789", 7) == std::string::npos && lines[0].size() <= 7 + 19) {
        answer.placed = std::stoull(lines[0].substr(7));
    } else {
        return std::nullopt;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].compare(0, 4, "not ") != 0)
            return std::nullopt;
        answer.notTaken.push_back(lines[i].substr(4));
    }
    return answer;
}

PublishPlan PlanPublish(const PublishRequest& request, const std::vector<std::string>& roots, GuardWorld& world)
{
    PublishPlan plan;
    const std::string& target = request.target;
    const std::string* root = nullptr;
    // A target equal to a root does not count as inside that root, it must lie below it. The loop
    // has no break, so of several covering roots the last one listed is kept.
    for (const std::string& candidate : roots)
        if (policy::DirectoryCovers(candidate, target) && candidate != policy::NormaliseDirectory(target))
            root = &candidate;
    if (!root) {
        plan.refused = PublishPlan::OutsideSite;
        return plan;
    }
    const PathState source = world.Look(request.source);
    if (source.kind == PathState::Link) {
        plan.refused = PublishPlan::LinkInPath;
        return plan;
    }
    if (source.kind != PathState::File && source.kind != PathState::Directory) {
        plan.refused = PublishPlan::NoSource;
        return plan;
    }
    const bool one = source.kind == PathState::File;
    // A single staged file needs exactly one entry with an empty name; a staged folder needs at
    // least one entry.
    if (one ? request.files.size() != 1 || !request.files[0].relative.empty() : request.files.empty()) {
        plan.refused = PublishPlan::BadName;
        return plan;
    }
    // Every folder from the monitored root down to the target: a link there would carry the copy
    // outside the site, a file there leaves no room for it.
    for (std::string folder = one ? Parent(target) : target; policy::DirectoryCovers(*root, folder); folder = Parent(folder)) {
        // For a single file the walk starts at the target's parent, as the target is then the file
        // itself and is looked at further down. With root C:\site and target C:\site\a\b.txt it
        // looks at C:\site\a, then at C:\site, and ends at C:, which the root does not cover.
        const PathState state = world.Look(folder);
        if (state.kind == PathState::Link) {
            plan.refused = PublishPlan::LinkInPath;
            return plan;
        }
        if (state.kind == PathState::File || state.kind == PathState::Unknown) {
            plan.refused = PublishPlan::NotAFolder;
            return plan;
        }
    }
    for (const PublishRequest::File& file : request.files) {
        if (!one && !StaysBelow(file.relative)) {
            plan.refused = PublishPlan::BadName;
            // Copies gathered from earlier entries are dropped too, so a refusal holds for the
            // whole request.
            plan.copies.clear();
            return plan;
        }
        const std::string from = one ? request.source : request.source + "\\" + file.relative;
        const std::string to = one ? target : target + "\\" + file.relative;
        const PathState staged = world.Look(from);
        const PathState there = world.Look(to);
        // A file already at the destination does not stop the copy; only a link or a folder there
        // does.
        if (there.kind == PathState::Link || there.kind == PathState::Directory) {
            plan.refused = there.kind == PathState::Link ? PublishPlan::LinkInPath : PublishPlan::NotAFolder;
            plan.copies.clear();
            return plan;
        }
        // A staged path that is no longer a file, or that gives no hash, counts as changed. It is
        // skipped while the remaining entries go on.
        const std::optional<Digest> now = staged.kind == PathState::File ? world.Hash(from) : std::nullopt;
        if (!now || *now != file.hash) {
            plan.changed.push_back(from);
            continue;
        }
        plan.copies.push_back({from, to, file.hash});
    }
    return plan;
}

} // namespace guard
