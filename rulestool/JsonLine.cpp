/*
 * Builds one JSON object by appending to m_body. Each Add writes the key through Key, then the
 * value, and returns the object so that calls can be chained. The outer braces are not stored;
 * Text puts them on, so it can be called at any point. Keys are not checked for duplicates.
 */
#include "JsonLine.h"

#include "Mbcs.h"

#include <cstdio>

namespace rules {

std::string JsonString(const std::string& value)
{
    std::string out = "\"";
    for (size_t i = 0; i < value.size(); ++i) {
        // A double-byte character goes as it is: its trail byte may be 0x5C, which is no backslash.
        if (mbcs::CharLength(value.data(), value.size(), i) == 2) {
            out.append(value, i, 2);
            ++i;
            continue;
        }
        const char c = value[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void JsonLine::Key(const char* key)
{
    // An empty body means the first pair, which takes no comma.
    if (!m_body.empty())
        m_body += ",";
    m_body += JsonString(key) + ":";
}

JsonLine& JsonLine::Add(const char* key, const std::string& value)
{
    Key(key);
    m_body += JsonString(value);
    return *this;
}

// Callers cast other integer types to int64_t, since a plain int would fit this overload and the
// bool one equally well and not compile.
JsonLine& JsonLine::Add(const char* key, int64_t value)
{
    Key(key);
    m_body += std::to_string(value);
    return *this;
}

// Without the const char* overload a string literal would end up here, because a pointer converts
// to bool before it converts to std::string.
JsonLine& JsonLine::Add(const char* key, bool value)
{
    Key(key);
    m_body += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Add(const char* key, const std::vector<std::string>& values)
{
    Key(key);
    m_body += "[";
    for (size_t i = 0; i < values.size(); ++i)
        m_body += (i ? "," : "") + JsonString(values[i]);
    m_body += "]";
    return *this;
}

JsonLine& JsonLine::AddRaw(const char* key, const std::string& json)
{
    Key(key);
    m_body += json;
    return *this;
}

} // namespace rules
