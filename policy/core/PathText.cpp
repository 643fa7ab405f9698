#include "PathText.h"

#include "Mbcs.h"

namespace policy {

namespace {
size_t CharLength(std::string_view text, size_t i) { return mbcs::CharLength(text.data(), text.size(), i); }

// Offset just past the last single-byte character ch, or 0 when there is none.
size_t AfterLast(std::string_view text, char ch)
{
    size_t after = 0;
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == ch && CharLength(text, i) == 1)
            after = i + 1;
    }
    return after;
}
}

std::string_view TrimSpace(std::string_view text)
{
    while (!text.empty() && mbcs::IsAsciiSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && mbcs::IsAsciiSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string FoldCase(std::string_view text) { return mbcs::FoldAsciiCase(text.data(), text.size()); }

std::string NormaliseDirectory(std::string_view entry)
{
    std::string dir = FoldCase(TrimSpace(entry));
    // Drop single-byte backslashes from the end, one character at a time.
    for (;;) {
        size_t last = std::string::npos;
        for (size_t i = 0; i < dir.size(); i += CharLength(dir, i))
            last = i;
        if (last == std::string::npos || dir[last] != '\\' || last + 1 != dir.size())
            return dir;
        dir.pop_back();
    }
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
    if (dir.empty())
        return false;
    size_t i = 0;
    while (i < dir.size()) {
        if (i >= path.size())
            return false;
        if (CharLength(path, i) == 2) {
            if (i + 1 >= dir.size() || path[i] != dir[i] || path[i + 1] != dir[i + 1])
                return false;
            i += 2;
        } else {
            if (mbcs::AsciiLower(path[i]) != dir[i])
                return false;
            ++i;
        }
    }
    // i begins a character of the path here.
    return i == path.size() || path[i] == '\\';
}

bool EndsWithSeparator(std::string_view path, char separator)
{
    return !path.empty() && AfterLast(path, separator) == path.size();
}

std::string_view FileNameOf(std::string_view path) { return path.substr(AfterLast(path, '\\')); }

bool FileTypeOf(std::string_view name, std::string_view& type)
{
    const size_t after = AfterLast(name, '.');
    if (after == 0)
        return false;
    type = name.substr(after);
    return true;
}

bool ContainsRun(const std::string& text, const std::string& needle)
{
    return mbcs::FindAtBoundary(text.data(), text.size(), needle.data(), needle.size()) != std::string::npos;
}

} // namespace policy
