// The names the rules know: sinks, decoders, callbacks, cleaning functions, request sources.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <iterator>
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

// A list of names hashed once, for the lists asked of many words: static const NameSet names{"a", "b"};
// then names.Has(word). The names must outlive the set (string literals do).
class NameSet {
public:
    NameSet(std::initializer_list<std::string_view> names) : NameSet(names.begin(), names.end()) {}
    NameSet(const std::string_view* begin, const std::string_view* end);
    bool Has(std::string_view word) const;
    // Some name of the set has this many bytes.
    bool MayHold(size_t length) const { return (m_lengths >> (length < 63 ? length : 63)) & 1; }

private:
    static size_t Hash(std::string_view word);
    std::vector<std::string_view> m_slots;   // open addressing; a power of two, at most a quarter full
    uint64_t m_lengths = 0;                  // bit n: a name of n bytes (63: of 63 or more)
};

// Every name the checks of a call compare the call's name or the last part of its name with: lower
// case, "new x" for an object made. A call whose name and last part are none of these, and that makes
// no object, is one no check knows by name. The checks compare a name only as a CallName (==, !=, In)
// or through a CallSet, never as plain text, and clang stops at a name of theirs missing here.
inline constexpr std::string_view kCallNames[] = {
    "abs", "addcode", "addslashes", "apache_request_headers", "array_diff_uassoc", "array_diff_ukey",
    "array_filter", "array_intersect_uassoc", "array_intersect_ukey", "array_key_exists", "array_map", "array_pop",
    "array_reduce", "array_reverse", "array_shift", "array_udiff", "array_udiff_assoc", "array_udiff_uassoc",
    "array_uintersect", "array_uintersect_assoc", "array_uintersect_uassoc", "array_walk", "array_walk_recursive",
    "assert", "base64_decode", "base_convert", "basename", "beginconnect", "boolval", "bzdecompress",
    "call_user_func", "call_user_func_array", "cbool", "chdir", "chr", "chrb", "chrw", "cint", "class_exists",
    "clng", "closure.fromcallable", "connect", "constant", "convert.toint32", "convert_uudecode", "copy",
    "copyfile", "count", "crc32", "create", "create_function", "createaggregate", "createfunction",
    "createinstance", "createobject", "createtextfile", "ctype_alnum", "ctype_digit", "curl_exec", "curl_init",
    "curl_setopt", "current", "define", "defined", "dir", "empty", "end", "ereg", "eregi", "error_log",
    "escapeshellarg", "eval", "exec", "execl", "execlp", "execute", "executeglobal", "executestatement", "execv",
    "execve", "execvp", "exif_read_data", "expect_popen", "explode", "extract", "fetchall", "ffi.cdef", "fgetc",
    "fgets", "file", "file_exists", "file_get_contents", "file_put_contents", "filemtime", "filesize",
    "filter_input", "filter_input_array", "filter_var", "filter_var_array", "floatval", "fopen",
    "forward_static_call", "forward_static_call_array", "fputs", "fread", "frombase64string", "fromcharcode",
    "fsockopen", "function_exists", "fwrite", "get", "getallheaders", "getenv", "getimagesize", "getmethod",
    "getobject", "gettype", "gettypefromprogid", "glob", "gzdecode", "gzinflate", "gzuncompress", "gzwrite", "hash",
    "header_register_callback", "hex2bin", "highlight_file", "html_entity_decode", "htmlentities",
    "htmlspecialchars", "htmlspecialchars_decode", "ibase_connect", "ibase_query", "implode",
    "import_request_variables", "in_array", "int.parse", "intval", "invoke", "invokeargs", "invokemethod",
    "iptcparse", "is_array", "is_callable", "is_dir", "is_file", "is_numeric", "is_readable", "is_string",
    "is_writable", "isempty", "isnumeric", "isset", "iterator_apply", "join", "json_decode", "json_encode", "lcase",
    "lcfirst", "left", "len", "load", "ltrim", "lzf_decompress", "mail", "managementclass", "managementpath",
    "mappath", "mb_chr", "mb_ereg_replace", "mb_ereg_replace_callback", "mb_eregi_replace", "mb_parse_str", "md5",
    "method_exists", "mid", "move_uploaded_file", "movefile", "mssql_connect", "mssql_pconnect", "mssql_query",
    "mysql_connect", "mysql_db_query", "mysql_pconnect", "mysql_query", "mysql_real_escape_string",
    "mysql_unbuffered_query", "mysqli_connect", "mysqli_multi_query", "mysqli_query", "mysqli_real_connect",
    "mysqli_real_escape_string", "mysqli_real_query", "new activexobject", "new com", "new directoryiterator",
    "new filesystemiterator", "new globiterator", "new ipendpoint", "new managementclass", "new managementpath",
    "new mysqli", "new pdo", "new process", "new processstartinfo", "new recursivedirectoryiterator",
    "new reflectionclass", "new reflectionfunction", "new socket", "new splfileobject",
    "new system.diagnostics.process", "new system.diagnostics.processstartinfo", "new system.net.ipendpoint",
    "new system.net.sockets.socket", "new system.net.sockets.tcpclient", "new system.net.sockets.tcplistener",
    "new tcpclient", "new tcplistener", "newinstance", "number_format", "ob_start", "oci_connect", "oci_parse",
    "ocilogon", "ociparse", "odbc_connect", "odbc_exec", "opendir", "openssl_public_encrypt", "opentextfile",
    "pack", "parse_str", "passthru", "password_verify", "pcntl_exec", "pfsockopen", "pg_connect", "pg_exec",
    "pg_pconnect", "pg_query", "pg_send_query", "popen", "preg_filter", "preg_match", "preg_match_all",
    "preg_replace", "preg_replace_callback", "preg_replace_callback_array", "print_r", "proc_open", "putenv",
    "rawurldecode", "rawurlencode", "read", "read_exif_data", "readfile", "realpath", "register_shutdown_function",
    "register_tick_function", "replace", "reset", "right", "rmdir", "round", "rtrim", "run", "saveas", "savetofile",
    "scandir", "serialize", "server.execute", "server.htmlencode", "server.urlencode", "session_set_save_handler",
    "set_exception_handler", "settype", "sha1", "shell_exec", "shellexecute", "show_source", "similar_text",
    "sizeof", "socket_accept", "socket_bind", "socket_connect", "socket_create", "socket_listen", "socket_read",
    "socket_recv", "spl_autoload_register", "sprintf", "sqlite_exec", "sqlite_query", "sqlitecreateaggregate",
    "sqlitecreatefunction", "sqlsrv_connect", "sqlsrv_query", "start", "str_ireplace", "str_pad", "str_replace",
    "str_rot13", "str_split", "strcasecmp", "strcmp", "stream_get_contents", "stream_get_line",
    "stream_socket_accept", "stream_socket_client", "stream_socket_server", "string.isnullorempty", "stripos",
    "stripslashes", "stristr", "strlen", "strpos", "strrev", "strreverse", "strstr", "strtolower", "strtoupper",
    "strtr", "substr", "substr_replace", "sybase_connect", "sybase_query", "symlink", "system", "tolower",
    "toupper", "trim", "uasort", "ucase", "ucfirst", "ucwords", "uksort", "unescape", "unlink", "unserialize",
    "urldecode", "urlencode", "usort", "var_export", "vsprintf", "writeallbytes", "writealltext", "yaml_parse",
    "yaml_parse_file", "yaml_parse_url",
};

constexpr bool IsListedCall(std::string_view name) {
    for (std::string_view listed : kCallNames)
        if (listed == name)
            return true;
    return false;
}
constexpr bool AreListedCalls(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (!IsListedCall(name))
            return false;
    return true;
}
template <size_t N>
constexpr bool AreListedCalls(const std::string_view (&names)[N]) {
    for (std::string_view name : names)
        if (!IsListedCall(name))
            return false;
    return true;
}

#if defined(__has_attribute)
#if __has_attribute(diagnose_if)
#define DETECTOR_LISTED_CALLS(test) __attribute__((diagnose_if(!(test), "a call name missing from kCallNames", "error")))
#endif
#endif
#ifndef DETECTOR_LISTED_CALLS
#define DETECTOR_LISTED_CALLS(test)
#endif

// kCallNames by hash, made as the code compiles, for the name of every call: a slot holds one more than
// a name's place in the table (0: none), and a word whose first letter and length no name has is turned
// away before it is hashed.
class CallNameIndex {
public:
    constexpr CallNameIndex() {
        for (size_t k = 0; k < std::size(kCallNames); ++k) {
            const std::string_view name = kCallNames[k];
            m_lengths[name[0] - 'a'] |= uint64_t{1} << name.size();
            size_t i = Hash(name) & (kSlots - 1);
            while (m_slots[i] != 0)
                i = (i + 1) & (kSlots - 1);
            m_slots[i] = static_cast<uint16_t>(k + 1);
        }
    }
    // One more than the word's place in kCallNames, or 0 for a word not in it.
    [[gnu::always_inline]] constexpr uint16_t Find(std::string_view word) const {
        if (word.empty() || word.size() >= 64)
            return 0;
        const unsigned letter = static_cast<unsigned>(static_cast<uint8_t>(word[0]) - 'a');
        if (letter >= 26 || !((m_lengths[letter] >> word.size()) & 1))
            return 0;
        for (size_t i = Hash(word) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            if (m_slots[i] == 0 || kCallNames[m_slots[i] - 1] == word)
                return m_slots[i];
        }
    }

private:
    static constexpr size_t kSlots = 2048;   // a power of two, at most a quarter full
    static_assert(std::size(kCallNames) * 4 <= kSlots, "kCallNames outgrew its index");
    // From the length and three of the bytes: cheap, and a collision only costs a compare.
    static constexpr uint32_t Hash(std::string_view word) {
        const size_t n = word.size();
        uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
        h ^= (static_cast<uint32_t>(static_cast<uint8_t>(word[0])) |
              static_cast<uint32_t>(static_cast<uint8_t>(word[n / 2])) << 8 |
              static_cast<uint32_t>(static_cast<uint8_t>(word[n - 1])) << 16) * 0x85EBCA6Bu;
        return h ^ (h >> 15);
    }
    uint16_t m_slots[kSlots] = {};
    uint64_t m_lengths[26] = {};   // by first letter, bit n: a name of n bytes
};
inline constexpr CallNameIndex kCallNameIndex{};

// A call's name, or the last part of it, as the checks compare it: only with the names of kCallNames.
class CallName {
public:
    explicit CallName(std::string_view text) : m_text(text), m_index(kCallNameIndex.Find(text)) {}
    std::string_view text() const { return m_text; }
    // Among kCallNames: a name some check may know.
    bool known() const { return m_index != 0; }
    // One more than its place in kCallNames, 0 for none.
    uint16_t index() const { return m_index; }
    // An object made: "new x".
    bool IsNew() const { return StartsWith(m_text, "new "); }

private:
    std::string_view m_text;
    uint16_t m_index;
};

// A name not in kCallNames is none of them: only the names of the table are compared.
[[gnu::always_inline]] inline bool operator==(const CallName& call, std::string_view name)
    DETECTOR_LISTED_CALLS(IsListedCall(name)) {
    return call.known() && call.text() == name;
}
[[gnu::always_inline]] inline bool operator!=(const CallName& call, std::string_view name)
    DETECTOR_LISTED_CALLS(IsListedCall(name)) {
    return !call.known() || call.text() != name;
}
[[gnu::always_inline]] inline bool In(const CallName& call, std::initializer_list<std::string_view> list)
    DETECTOR_LISTED_CALLS(AreListedCalls(list)) {
    return call.known() && In(call.text(), list);
}

// A list of call names, for the long lists, made as the code compiles: static constexpr CallSet names{"a",
// "b"}. A bit for each name of kCallNames, so that a call is looked up by its place in the table.
class CallSet {
public:
    constexpr CallSet(std::initializer_list<std::string_view> names) DETECTOR_LISTED_CALLS(AreListedCalls(names)) {
        for (std::string_view name : names)
            Add(name);
    }
    template <size_t N>
    constexpr explicit CallSet(const std::string_view (&names)[N]) DETECTOR_LISTED_CALLS(AreListedCalls(names)) {
        for (std::string_view name : names)
            Add(name);
    }
    bool Has(const CallName& call) const { return (m_bits[call.index() / 64] >> (call.index() % 64)) & 1; }
    // A name that is not a call's, such as a callback's text.
    bool Has(std::string_view name) const { return Has(CallName(name)); }

private:
    constexpr void Add(std::string_view name) {
        if (const uint16_t i = kCallNameIndex.Find(name))
            m_bits[i / 64] |= uint64_t{1} << (i % 64);
    }
    uint64_t m_bits[(std::size(kCallNames) + 64) / 64] = {};   // by index(); bit 0, no name's, stays clear
};

// PHP's functions that run their argument as code, and those that run it as a command.
inline constexpr std::string_view kPhpCodeSinks[] = {"eval", "assert", "create_function"};
inline constexpr std::string_view kPhpExecSinks[] = {"system", "exec", "shell_exec", "passthru", "popen", "proc_open",
                                                     "pcntl_exec", "expect_popen"};
bool IsPhpCodeSink(std::string_view name);
bool IsPhpExecSink(std::string_view name);
bool IsPhpCodeSink(const CallName& call);
bool IsPhpExecSink(const CallName& call);

// By first letter, the lengths of the names of those functions (bit n: a name of n bytes).
struct SinkNameShapes {
    uint32_t lengths[26] = {};
    constexpr SinkNameShapes() {
        for (std::string_view name : kPhpCodeSinks)
            lengths[name[0] - 'a'] |= 1u << name.size();
        for (std::string_view name : kPhpExecSinks)
            lengths[name[0] - 'a'] |= 1u << name.size();
    }
};
inline constexpr SinkNameShapes kSinkNameShapes{};
bool NamesPhpSinkLowered(std::string_view text);
// The name of a PHP code or command function in any ASCII case ('System'): asked of every known argument,
// most of which their length and first letter turn away.
inline bool NamesPhpSink(std::string_view text) {
    if (text.empty() || text.size() >= 32)
        return false;
    const unsigned letter = static_cast<unsigned>((static_cast<uint8_t>(text[0]) | 0x20) - 'a');
    return letter < 26 && ((kSinkNameShapes.lengths[letter] >> text.size()) & 1) && NamesPhpSinkLowered(text);
}
// Callback position of the functions that call a function given by name; -1 for none.
int CallbackArg(std::string_view name);
int CallbackArg(const CallName& call);
// Callback position of the methods that register a function given by name; -1 for none.
int MethodCallbackArg(const CallName& method);
bool IsPhpDecoder(const CallName& call);
// Functions whose result carries nothing of the request: numbers, truth values, hashes, escaped text.
bool IsCleaning(const CallName& call);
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
