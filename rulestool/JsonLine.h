// One JSON object on one line, for log collectors. Strings go in as they are (code page 936 bytes);
// the console layer turns the whole line into UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rules {

class JsonLine {
public:
    JsonLine& Add(const char* key, const std::string& value);
    JsonLine& Add(const char* key, const char* value) { return Add(key, std::string(value)); }
    JsonLine& Add(const char* key, int64_t value);
    JsonLine& Add(const char* key, bool value);
    JsonLine& Add(const char* key, const std::vector<std::string>& values);
    // A value already written as JSON (a nested object).
    JsonLine& AddRaw(const char* key, const std::string& json);

    std::string Text() const { return "{" + m_body + "}"; }

private:
    void Key(const char* key);
    std::string m_body;
};

// The string as a JSON string literal, quotes included.
std::string JsonString(const std::string& value);

} // namespace rules
