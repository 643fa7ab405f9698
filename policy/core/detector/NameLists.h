// The names the rules know: sinks, decoders, callbacks, cleaning functions, request sources.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace policy::detector::analysis {

// Inline even in a long function: with the list written out at the call, lengths are compared before
// any bytes.
[[gnu::always_inline]] inline bool In(std::string_view word, std::initializer_list<std::string_view> list) {
    if (word.empty())
        return false;
    for (std::string_view item : list)
        if (item.size() == word.size() && item[0] == word[0] && word == item)
            return true;
    return false;
}

// `text` starts with `head`: inline, where rfind(head, 0) is a library call asked of every literal or name.
inline bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
inline bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A list of names hashed once, for the lists asked at every call: static const NameSet names{"a", "b"};
// then names.Has(word). The names must outlive the set (string literals do).
class NameSet {
public:
    NameSet(std::initializer_list<std::string_view> names);
    bool Has(std::string_view word) const;

private:
    static size_t Hash(std::string_view word);
    std::vector<std::string_view> m_slots;   // open addressing; a power of two, at most half full
};

bool IsPhpCodeSink(std::string_view name);
bool IsPhpExecSink(std::string_view name);
// Callback position of the functions that call a function given by name; -1 for none.
int CallbackArg(const std::string& name);
// Callback position of the methods that register a function given by name; -1 for none.
int MethodCallbackArg(const std::string& method);
bool IsPhpDecoder(const std::string& name);
// Functions whose result carries nothing of the request: numbers, truth values, hashes, escaped text.
bool IsCleaning(const std::string& name);
// A file of data, not of code, that a page includes: where code is hidden.
bool HiddenCodeFile(const std::string& path);
// A file name the server runs as a page.
bool IsScriptName(const std::string& path);
// The type of page the detector reads a file of this name as ("asp", "php"), or nothing.
std::string PageType(const std::string& path);
// http://, https:// or ftp://: another server.
bool IsUrl(const std::string& text);
// A stream wrapper written in front of a path: compress.zlib://, php://filter/.../resource=; or the head
// of a data: URI, whose text is what follows it.
bool IsWrapperPrefix(const std::string& text);
bool IsSuperglobal(std::string_view name);
// Keys of $_SERVER the visitor writes.
bool IsVisitorServerKey(const std::string& key);
// The text names a shell (cmd.exe, /bin/sh, powershell, xp_cmdshell ...), in any ASCII case.
bool NamesShell(std::string_view text);
std::string LastPart(const std::string& path);
bool HasPart(const std::string& lowerPath, const char* part);
// Request.ServerVariables, Request.PhysicalApplicationPath, Request.Url...: what the server, not the
// visitor, puts in an ASP or ASP.NET request.
bool IsServerRequestPart(const std::string& lowerPath);
// The root key of the registry a path names (Registry.LocalMachine): its bit, or 0.
uint8_t RegistryRoot(const std::string& lowerPath);

} // namespace policy::detector::analysis
