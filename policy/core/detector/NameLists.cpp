#include "NameLists.h"

#include "Fold.h"

#include <cstring>

namespace policy::detector::analysis {

bool In(std::string_view word, std::initializer_list<std::string_view> list) {
    if (word.empty())
        return false;
    for (std::string_view item : list)
        if (item.size() == word.size() && item[0] == word[0] && word == item)
            return true;
    return false;
}

bool IsPhpCodeSink(const std::string& name) {
    return In(name, {"eval", "assert", "create_function"});
}
bool IsPhpExecSink(const std::string& name) {
    return In(name, {"system", "exec", "shell_exec", "passthru", "popen", "proc_open", "pcntl_exec", "expect_popen"});
}
int CallbackArg(const std::string& name) {
    if (In(name, {"call_user_func", "call_user_func_array", "array_map", "register_shutdown_function",
                  "register_tick_function", "ob_start", "forward_static_call", "forward_static_call_array",
                  "header_register_callback", "set_exception_handler"}))
        return 0;
    if (In(name, {"array_filter", "array_walk", "array_walk_recursive", "usort", "uasort", "uksort", "array_reduce",
                  "iterator_apply", "preg_replace_callback", "mb_ereg_replace_callback", "session_set_save_handler"}))
        return 1;
    // Comparison callbacks come last.
    if (In(name, {"array_diff_ukey", "array_diff_uassoc", "array_intersect_ukey", "array_intersect_uassoc", "array_udiff",
                  "array_udiff_assoc", "array_udiff_uassoc", "array_uintersect", "array_uintersect_assoc",
                  "array_uintersect_uassoc"}))
        return 100;
    return -1;
}
bool IsPhpDecoder(const std::string& name) {
    return In(name, {"base64_decode", "gzinflate", "gzuncompress", "gzdecode", "bzdecompress", "str_rot13",
                     "convert_uudecode", "hex2bin", "strrev", "pack", "lzf_decompress"});
}
bool IsCleaning(const std::string& name) {
    return In(name, {"intval", "floatval", "boolval", "count", "sizeof", "strlen", "isset", "empty", "is_numeric",
                     "is_string", "is_array", "is_file", "is_dir", "file_exists", "md5", "sha1", "crc32", "hash",
                     "escapeshellarg", "escapeshellcmd", "in_array", "array_key_exists", "strpos", "stripos",
                     "preg_match", "function_exists", "password_verify", "filesize", "filemtime", "is_writable",
                     "is_readable", "abs", "round", "ctype_digit", "ctype_alnum", "strcmp", "strcasecmp",
                     "method_exists", "class_exists", "defined", "is_callable", "htmlspecialchars", "htmlentities",
                     "addslashes", "mysql_real_escape_string", "mysqli_real_escape_string", "urlencode",
                     "rawurlencode", "json_encode", "serialize", "var_export", "print_r", "number_format",
                     "cint", "clng", "cbool", "len", "isnumeric", "isempty", "server.htmlencode", "server.urlencode",
                     "int.parse", "convert.toint32", "string.isnullorempty"});
}
bool HiddenCodeFile(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = Lower(path.substr(dot + 1));
    return In(ext, {"jpg", "jpeg", "gif", "png", "bmp", "ico", "zip", "rar", "mp3", "tmp"});
}

bool IsScriptName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = Lower(path.substr(dot + 1));
    return In(ext, {"php", "php3", "php4", "php5", "phtml", "asp", "aspx", "asa", "cer", "ashx", "jsp"});
}

bool IsUrl(const std::string& text) {
    const std::string head = Lower(text.substr(0, 8));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0 || head.rfind("ftp://", 0) == 0;
}

bool IsSuperglobal(const std::string& name) {
    return In(name, {"_GET", "_POST", "_REQUEST", "_COOKIE", "_FILES", "_SERVER", "HTTP_GET_VARS", "HTTP_POST_VARS",
                     "HTTP_COOKIE_VARS", "HTTP_RAW_POST_DATA", "HTTP_POST_FILES", "HTTP_SERVER_VARS"});
}
bool IsVisitorServerKey(const std::string& key) {
    return key.rfind("HTTP_", 0) == 0 || In(key, {"QUERY_STRING", "REQUEST_URI", "PHP_AUTH_USER", "PHP_AUTH_PW",
                                                  "PATH_INFO", "PHP_SELF", "SCRIPT_URI"});
}
bool NamesShell(const std::string& lower) {
    return lower.find("cmd.exe") != std::string::npos || lower.find("/bin/sh") != std::string::npos ||
           lower.find("/bin/bash") != std::string::npos || lower.find("powershell") != std::string::npos ||
           lower == "cmd" || lower.rfind("cmd /c", 0) == 0 || lower.rfind("cmd /k", 0) == 0 ||
           lower.find("command.com") != std::string::npos || lower.find("xp_cmdshell") != std::string::npos;
}
std::string LastPart(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}
bool HasPart(const std::string& lowerPath, const char* part) {
    size_t start = 0;
    const size_t n = std::strlen(part);
    while (start <= lowerPath.size()) {
        size_t end = lowerPath.find_first_of(".[", start);
        if (end == std::string::npos)
            end = lowerPath.size();
        if (end - start == n && lowerPath.compare(start, n, part) == 0)
            return true;
        if (end == lowerPath.size())
            break;
        start = end + 1;
    }
    return false;
}

} // namespace policy::detector::analysis
