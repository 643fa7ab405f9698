// keywords and import-keywords: the recommended web-shell keyword set, and loading a set.
#include "Commands.h"
#include "KeywordSetFile.h"
#include "LoadedRules.h"
#include "resource.h"
#include "ShownText.h"
#include "ToolTexts.h"
#include "Win32FileSystem.h"

#include <windows.h>

namespace rules {

namespace {

// The set as built into the program.
std::string RecommendedSet()
{
    // A failed step passes null to the next, so a missing resource ends as an empty string. The
    // length comes from SizeofResource, as resource data need not end in a zero byte. The pointer
    // needs no release.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_RECOMMENDED_KEYWORDS), MAKEINTRESOURCEA(10));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, found)) : std::string();
}

// Reads the whole file or fails; after a failure the content of bytes is not to be used.
bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    HANDLE file = CreateFileW(policy::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // The size must be below 16 << 20, that is 16777216 bytes, which also keeps it within the
    // DWORD that ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (16 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file succeeds without a read. A read that returns fewer bytes than the size
        // counts as a failure.
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

} // namespace

int RunKeywords(const ToolCommand&, Console& console)
{
    const std::string set = RecommendedSet();
    if (set.empty()) {
        console.Err(kTextNoRecommendedSet);
        return kExitError;
    }
    // Out adds its own CR LF, so each line is passed without its ending. Since the loop stops at
    // the end of the set, a final newline gives no extra blank line.
    for (size_t at = 0; at < set.size();) {
        size_t end = set.find('\n', at);
        if (end == std::string::npos)
            end = set.size();
        std::string line = set.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        console.Out(line);
        at = end + 1;
    }
    return kExitClean;
}

// Parses the set, joins it with the current rules and hands over list texts; ApplyListTexts does
// the writing.
int RunImportKeywords(const ToolCommand& command, Console& console)
{
    std::string set;
    // operands[0] is used only without the recommended switch, so that form needs no operand.
    if (command.recommended) {
        set = RecommendedSet();
    } else if (!ReadFileBytes(command.operands[0], set)) {
        console.Err(Format(kTextCannotRead, policy::Shown(command.operands[0]).c_str()));
        return kExitError;
    }
    const KeywordSet parsed = ParseKeywordSet(set);
    // One bad keyword refuses the whole set, before the current rules are even loaded.
    if (!parsed.errors.empty())
        return RefuseImport(parsed.errors, console);
    const std::vector<std::string>& keywords = parsed.keywords;
    // Without merge, an empty set would go on as an empty text and clear the keyword list.
    if (keywords.empty()) {
        console.Err(kTextNoKeywordsInSet);
        return kExitError;
    }
    const policy::LoadedRules loaded = policy::LoadRules();
    std::string text;
    // With merge the present keywords come first and the new ones follow; without it the set
    // replaces them. Keywords in both are not filtered out here.
    if (command.merge) {
        for (const std::string& keyword : loaded.rules[policy::ListId::ScanKeywords])
            text += keyword + "\r\n";
    }
    for (const std::string& keyword : keywords)
        text += keyword + "\r\n";

    // The slots are indexed by ListId, and a list whose slot stays empty is not replaced.
    std::array<std::optional<std::string>, 12> lists;
    lists[static_cast<size_t>(policy::ListId::ScanKeywords)] = text;
    // The script types are changed along with the keywords, since a keyword has no effect on a
    // type that is not looked at.
    lists[static_cast<size_t>(policy::ListId::ScanScriptTypes)] =
        WithKeywordScriptTypes(loaded.lists[static_cast<size_t>(policy::ListId::ScanScriptTypes)].shown);
    return ApplyListTexts(lists, command.dryRun, console);
}

} // namespace rules
