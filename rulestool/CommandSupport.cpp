/*
 * Makes paths absolute, replaces a file as a whole and prints why an import was turned down. The
 * functions share no state, and the return value is their only report of failure: FullPath then
 * gives back its argument unchanged.
 */
#include "Commands.h"
#include "RuleText.h"
#include "ToolTexts.h"
#include "Win32FileSystem.h"

#include <windows.h>

#include <vector>

namespace rules {

std::string FullPath(const std::string& path)
{
    const std::wstring wide = policy::WidePath(path);
    std::vector<wchar_t> full(32768);
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small the call returns the size it needs, so 32768 or more is a
    // failure just as 0 is.
    if (length == 0 || length >= full.size())
        return path;
    std::wstring text(full.data(), length);
    // \\?\C:\a has its colon at index 5 and becomes C:\a; \\?\UNC\host has an N there and keeps
    // its prefix.
    if (text.rfind(L"\\\\?\\", 0) == 0 && text.size() > 6 && text[5] == L':')
        text.erase(0, 4);   // the prefix WidePath put on a long path
    std::string out;
    policy::NarrowName(text.c_str(), out);
    return out;
}

bool WriteTextFile(const std::string& path, const std::string& bytes)
{
    const std::wstring target = policy::WidePath(path);
    // The temporary lies in the target's folder, so the rename stays on one volume. It is flushed
    // and closed before the rename, so a failed write leaves the old target as it was.
    const std::wstring temporary = policy::WidePath(path + ".tmp");
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = (bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                       written == bytes.size())) &&
                    FlushFileBuffers(file);
    CloseHandle(file);
    if (ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

int RefuseImport(const std::vector<std::string>& errors, Console& console)
{
    console.Err(kTextImportRefused);
    for (const std::string& error : ErrorsToShow(errors))
        console.Err(error);
    return kExitError;
}

} // namespace rules
