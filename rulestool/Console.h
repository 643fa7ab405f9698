// Where qelFileMonRules writes: code page 936 to a pipe or file, UTF-8 with --utf8 or --json, and
// whatever the console's own code page on a console (written as wide text).
#pragma once
#include <string>

namespace rules {

class Console {
public:
    explicit Console(bool utf8);

    void Out(const std::string& line);   // a line of code page 936 text, CR LF added
    void Err(const std::string& line);
    // A progress line on a console's error stream, written over itself; nothing elsewhere.
    void Progress(const std::string& text);
    void EndProgress();

private:
    void Write(void* handle, bool console, const std::string& line);

    bool m_utf8;
    void* m_out;
    void* m_err;
    bool m_outIsConsole;
    bool m_errIsConsole;
    size_t m_progressWidth = 0;
};

// Code page 936 text as UTF-8, and the other way (for paths read from UTF-8 files).
std::string Utf8FromGbk(const std::string& text);
std::wstring WideFromGbk(const std::string& text);

} // namespace rules
