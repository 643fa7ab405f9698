/*
 * Converts in two calls: the first measures and refuses invalid bytes, the second fills the
 * string.
 */
#include "GbkText.h"

#include <windows.h>

std::wstring FromGbk(const std::string& bytes)
{
    // MultiByteToWideChar fails on a length of 0, which would make empty output look like invalid
    // GBK.
    if (bytes.empty())
        return std::wstring();
    int length = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return L"<not GBK>";
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return text;
}
