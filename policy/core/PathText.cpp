/*
 * Prepares configured directory and type entries once, then compares raw paths and names against
 * them. Entries are trimmed, folded and stripped up front; DirectoryCovers folds the path itself
 * as it goes, while ContainsRun expects both arguments already folded. The functions returning
 * views point into the caller's text, which must outlive them.
 */
#include "PathText.h"

#include "Utf8Text.h"

namespace policy {

namespace {
bool IsAsciiSpace(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}

std::string_view TrimSpace(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string FoldCase(std::string_view text) { return FoldName(text); }

std::string NormaliseDirectory(std::string_view entry)
{
    // A backslash byte is never part of a longer UTF-8 sequence.
    std::string dir = FoldCase(TrimSpace(entry));
    // DirectoryCovers looks for the separator in the path right after the directory, so a
    // backslash kept here would make "d:\" miss "d:\web".
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return dir;
}

std::string NormaliseType(std::string_view entry)
{
    entry = TrimSpace(entry);
    while (!entry.empty() && entry.front() == '.')
        entry.remove_prefix(1);
    return FoldCase(entry);
}

bool DirectoryCovers(const std::string& dir, std::string_view path)
{
    // Without this the loop would be skipped, and an empty path or one starting with a backslash
    // would count as covered.
    if (dir.empty())
        return false;
    // The path is folded a character at a time, only as far as the directory reaches; a folded
    // character may be longer or shorter in bytes than the path's own.
    size_t i = 0;
    size_t j = 0;
    std::string folded;
    while (j < dir.size()) {
        if (i >= path.size())
            return false;
        const unsigned char b = static_cast<unsigned char>(path[i]);
        if (b < 0x80) {
            if (((b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b) != static_cast<unsigned char>(dir[j]))
                return false;
            ++i;
            ++j;
            continue;
        }
        uint32_t code;
        size_t length;
        DecodeUtf8(path, i, code, length);
        folded = FoldName(path.substr(i, length));
        // The folded character must fit whole in what remains of the directory.
        if (dir.compare(j, folded.size(), folded) != 0 || j + folded.size() > dir.size())
            return false;
        i += length;
        j += folded.size();
    }
    // The match must stop at a component boundary: "d:\web" covers "d:\web\a", but for
    // "d:\website" i is 6 and path[6] is 's', so it fails.
    return i == path.size() || path[i] == '\\';
}

bool EndsWithSeparator(std::string_view path, char separator) { return !path.empty() && path.back() == separator; }

std::string_view FileNameOf(std::string_view path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool FileTypeOf(std::string_view name, std::string_view& type)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    type = name.substr(dot + 1);
    return true;
}

bool ContainsRun(const std::string& text, const std::string& needle)
{
    // A hit on a continuation byte lies inside a character, so the search resumes one byte later.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        if (!IsContinuation(static_cast<unsigned char>(text[at])))
            return true;
    return false;
}

} // namespace policy
