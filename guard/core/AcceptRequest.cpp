/*
 * Writes and reads the text of an accept request: a fixed header, a line saying who asked, then
 * "*" for all files or one "hash path" line per file. FormatAcceptRequest ends each line with a
 * newline, and ParseAcceptRequest refuses text that lacks the last one.
 */
#include "AcceptRequest.h"

namespace guard {

namespace {
constexpr char kHeader[] = "qelFileMon accept 1\n";
}

std::string FormatAcceptRequest(const AcceptRequest& request)
{
    std::string text = kHeader + request.who + "\n";
    if (request.all)
        text += "*\n";
    for (const AcceptRequest::File& file : request.files)
        text += ToHex(file.hash) + " " + file.path + "\n";
    return text;
}

std::optional<AcceptRequest> ParseAcceptRequest(const std::string& text)
{
    // The final newline guarantees that each find in the loop below succeeds.
    if (text.compare(0, sizeof(kHeader) - 1, kHeader) != 0 || text.back() != '\n')
        return std::nullopt;
    AcceptRequest request;
    size_t at = sizeof(kHeader) - 1;
    bool first = true;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            request.who = line;
            first = false;
        } else if (line == "*") {
            request.all = true;
        } else {
            AcceptRequest::File file;
            // 64 digits, a space and at least one path character make 66.
            if (line.size() < 66 || line[64] != ' ' || !DigestFromHex(line.substr(0, 64), file.hash))
                return std::nullopt;
            file.path = line.substr(65);
            request.files.push_back(file);
        }
    }
    // The header alone names nobody, so it is no request.
    if (first)
        return std::nullopt;
    return request;
}

} // namespace guard
