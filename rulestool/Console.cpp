/*
 * Sends each line to standard output or standard error in the form its receiver needs: wide text
 * for a console, otherwise the bytes as they are or converted to UTF-8. What the handles are is
 * found out once, in the constructor. Progress text stays on the current console line, so Out and
 * Err wipe it before they write.
 */
#include "Console.h"

#include "ShownText.h"

#include <windows.h>

namespace rules {

namespace {

// GetConsoleMode fails on a pipe or a file, which is how redirected output is told from a console.
bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}
}

std::string Utf8FromShown(const std::string& line)
{
    const std::wstring wide = policy::WideFromShown(line, false);
    // WideCharToMultiByte treats a length of 0 as an error, so an empty line must not reach it.
    if (wide.empty())
        return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

Console::Console(bool utf8)
    : m_utf8(utf8), m_out(GetStdHandle(STD_OUTPUT_HANDLE)), m_err(GetStdHandle(STD_ERROR_HANDLE)),
      m_outIsConsole(IsConsole(m_out)), m_errIsConsole(IsConsole(m_err))
{
}

void Console::Write(void* handle, bool console, const std::string& line)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return;
    if (console) {
        const std::wstring wide = policy::WideFromShown(line, true);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string bytes = m_utf8 ? Utf8FromShown(line) : line;
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Console::Out(const std::string& line)
{
    EndProgress();
    Write(m_out, m_outIsConsole, line + "\r\n");
}

void Console::Err(const std::string& line)
{
    EndProgress();
    Write(m_err, m_errIsConsole, line + "\r\n");
}

void Console::Progress(const std::string& text)
{
    if (!m_errIsConsole)
        return;
    std::string line = "\r" + text;
    // Spaces cover the tail of a longer predecessor: after 20 bytes, a text of 15 gets 5 spaces.
    // The width kept is that of the new text alone.
    if (text.size() < m_progressWidth)
        line += std::string(m_progressWidth - text.size(), ' ');
    m_progressWidth = text.size();
    Write(m_err, true, line);
}

void Console::EndProgress()
{
    if (!m_progressWidth)
        return;
    Write(m_err, true, "\r" + std::string(m_progressWidth, ' ') + "\r");
    m_progressWidth = 0;
}

} // namespace rules
