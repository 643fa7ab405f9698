// Where qelFileMonRules writes: code page 936 to a pipe or file, UTF-8 with --utf8 or --json, and
// wide text on a console. Lines are code page 936 text in which what it cannot hold is escaped
// (policy::Shown); the escapes stay in code page 936 output and are undone in the others.
#pragma once
#include <string>

namespace rules {

class Console {
public:
    explicit Console(bool utf8);

    void Out(const std::string& line);   // a shown line, CR LF added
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

// A shown line (code page 936, escapes for what it cannot hold) as UTF-8, the escapes undone but for
// a lone surrogate, which UTF-8 cannot hold.
std::string Utf8FromShown(const std::string& line);

} // namespace rules
