/*
 * Answers questions about the names, paths and literals of PHP, ASP and .NET pages from fixed
 * lists of words. Call names go through CallSets: a CallName already carries its place in
 * kCallNames, so a lookup tests one bit, while plain text is first turned into a CallName.
 * Variable names go through a NameSet, a hash table of views, and short lists through In(). These
 * compare exact bytes, so a caller lower-cases call names and dotted paths first; the functions
 * for file names, URLs, wrappers and shells handle case themselves. The lists are constants or are
 * built on first use, and do not change afterwards.
 */
#include "NameLists.h"

#include "ByteScan.h"
#include "Fold.h"
#include "ShellDetector.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace policy::detector::analysis {

NameSet::NameSet(const std::string_view* begin, const std::string_view* end) {
    size_t size = 16;
    // Four slots or more for each name: 12 names ask for 48 and get 64. The empty slots this
    // leaves are what ends the probing loops here and in Has().
    while (size < static_cast<size_t>(end - begin) * 4)
        size *= 2;
    m_slots.resize(size);
    for (const std::string_view* at = begin; at != end; ++at) {
        const std::string_view name = *at;
        // An empty view marks a free slot, so an empty name cannot be stored. Has() already works
        // on the half-built set, because the slots are sized first and m_lengths grows with each
        // name.
        if (name.empty() || Has(name))
            continue;
        size_t i = Hash(name) & (size - 1);
        while (!m_slots[i].empty())
            i = (i + 1) & (size - 1);
        m_slots[i] = name;
        m_lengths |= 1ull << (name.size() < 63 ? name.size() : 63);
    }
}

// From the length and three of the bytes, not all: cheap to compute, and a collision only costs a compare.
size_t NameSet::Hash(std::string_view word) {
    // The word must not be empty, as its first and last bytes are read; the constructor and Has()
    // both see to that. In a word of one byte the three places are the same.
    const size_t n = word.size();
    uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
    h ^= (static_cast<uint32_t>(static_cast<uint8_t>(word[0])) | static_cast<uint32_t>(static_cast<uint8_t>(word[n / 2])) << 8 |
          static_cast<uint32_t>(static_cast<uint8_t>(word[n - 1])) << 16) * 0x85EBCA6Bu;
    // A product's low bits depend only on the low bits of its factors, and the callers keep just
    // the low bits as a slot. This brings the high ones down into them.
    h ^= h >> 15;
    return h;
}

bool NameSet::Has(std::string_view word) const {
    if (word.empty() || !MayHold(word.size()))
        return false;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(word) & mask;; i = (i + 1) & mask) {
        const std::string_view slot = m_slots[i];
        // Names are never removed, so a free slot ends the run where the word would have been put.
        if (slot.empty())
            return false;
        if (slot == word)
            return true;
    }
}

namespace {

// A name added to this or another CallSet must be in kCallNames too: Add() passes over one that
// Find() does not know, and only a compiler with diagnose_if reports it.
const CallSet& PhpCodeSinks() {
    static constexpr CallSet names(kPhpCodeSinks);
    return names;
}
const CallSet& PhpExecSinks() {
    static constexpr CallSet names(kPhpExecSinks);
    return names;
}

struct CallbackLists {
    CallSet first, second, last;
};
const CallbackLists& Callbacks() {
    static constexpr CallbackLists lists{
        {"call_user_func", "call_user_func_array", "array_map", "register_shutdown_function", "register_tick_function",
         "ob_start", "forward_static_call", "forward_static_call_array", "header_register_callback",
         "set_exception_handler", "spl_autoload_register"},
        {"array_filter", "array_walk", "array_walk_recursive", "usort", "uasort", "uksort", "array_reduce",
         "iterator_apply", "preg_replace_callback", "mb_ereg_replace_callback", "session_set_save_handler"},
        // Comparison callbacks come last.
        {"array_diff_ukey", "array_diff_uassoc", "array_intersect_ukey", "array_intersect_uassoc", "array_udiff",
         "array_udiff_assoc", "array_udiff_uassoc", "array_uintersect", "array_uintersect_assoc",
         "array_uintersect_uassoc"}};
    return lists;
}
// A template, so that plain text and a CallName share one body. Positions count from 0: array_map
// gives 0 and usort gives 1.
template <typename Name>
int CallbackPosition(const Name& name) {
    const CallbackLists& lists = Callbacks();
    if (lists.first.Has(name))
        return 0;
    if (lists.second.Has(name))
        return 1;
    // These functions take a varying number of arrays before the callback, so no fixed index fits;
    // 100 stands for the last argument.
    if (lists.last.Has(name))
        return 100;
    return -1;
}

} // namespace

bool IsPhpCodeSink(std::string_view name) { return PhpCodeSinks().Has(name); }
bool IsPhpExecSink(std::string_view name) { return PhpExecSinks().Has(name); }
bool IsPhpCodeSink(const CallName& call) { return PhpCodeSinks().Has(call); }
bool IsPhpExecSink(const CallName& call) { return PhpExecSinks().Has(call); }
bool NamesPhpSinkLowered(std::string_view text) {
    char lowered[32];
    // Keeps LowerInto() within the buffer. No name is lost by it: the longest of both lists,
    // create_function, has 15 bytes.
    if (text.size() > sizeof lowered)
        return false;
    const std::string_view lower = LowerInto(lowered, text);
    return PhpCodeSinks().Has(lower) || PhpExecSinks().Has(lower);
}
int CallbackArg(std::string_view name) { return CallbackPosition(name); }
int CallbackArg(const CallName& call) { return CallbackPosition(call); }
// Kept apart from CallbackArg() because the same name can differ in position: the function uasort
// takes its callback at 1, after the array, the method uasort at 0.
int MethodCallbackArg(const CallName& method) {
    // SQLite functions a query calls by name (PDO::sqliteCreateFunction, SQLite3::createFunction), and
    // PDOStatement::fetchAll(PDO::FETCH_FUNC, callback), which calls it with each row's columns.
    static constexpr CallSet second{"sqlitecreatefunction", "sqlitecreateaggregate", "createfunction", "createaggregate",
                                "fetchall"};
    // ArrayObject and ArrayIterator sort their items with the function they are given.
    static constexpr CallSet first{"uasort", "uksort"};
    return second.Has(method) ? 1 : first.Has(method) ? 0 : -1;
}
bool IsPhpDecoder(const CallName& call) {
    static constexpr CallSet names{"base64_decode", "gzinflate", "gzuncompress", "gzdecode", "bzdecompress", "str_rot13",
                               "convert_uudecode", "hex2bin", "strrev", "pack", "lzf_decompress"};
    return names.Has(call);
}
bool IsCleaning(const CallName& call) {
    // An entry with a dot matches only a CallName made from the full name: "int.parse" is found,
    // its last part "parse" is not.
    static constexpr CallSet names{
        "intval", "floatval", "boolval", "count", "sizeof", "strlen", "isset", "empty", "is_numeric",
        "is_string", "is_array", "is_file", "is_dir", "file_exists", "md5", "sha1", "crc32", "hash",
        "escapeshellarg", "in_array", "array_key_exists", "strpos", "stripos",
        "preg_match", "function_exists", "password_verify", "filesize", "filemtime", "is_writable",
        "is_readable", "abs", "round", "ctype_digit", "ctype_alnum", "strcmp", "strcasecmp",
        "method_exists", "class_exists", "defined", "is_callable", "htmlspecialchars", "htmlentities",
        "addslashes", "mysql_real_escape_string", "mysqli_real_escape_string", "urlencode",
        "rawurlencode", "json_encode", "serialize", "var_export", "print_r", "number_format",
        "cint", "clng", "cbool", "len", "isnumeric", "isempty", "server.htmlencode", "server.urlencode",
        "int.parse", "convert.toint32", "string.isnullorempty"};
    return names.Has(call);
}
bool HiddenCodeFile(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    // Only the text after the last dot counts: "a.php.JPG" gives "jpg", a data file here and no
    // script to IsScriptName(). A name that ends in a dot gives an empty text, which In() refuses.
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

std::string PageType(const std::string& path) {
    const size_t dot = path.rfind('.');
    const std::string type = dot == std::string::npos ? std::string() : Lower(path.substr(dot + 1));
    return LanguageOfType(type) == ScriptLanguage::Unknown ? std::string() : type;
}

bool IsUrl(const std::string& text) {
    const std::string head = Lower(text.substr(0, 8));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0 || head.rfind("ftp://", 0) == 0;
}

bool IsWrapperPrefix(const std::string& text) {
    if (text.size() > 128)
        return false;
    const std::string lower = Lower(text);
    if (In(lower, {"compress.zlib://", "compress.bzip2://", "zlib:"}))
        return true;
    // data://text/plain;base64, and the like: the text after the comma is the content itself.
    if (lower.rfind("data:", 0) == 0 && lower.back() == ',')
        return true;
    return lower.rfind("php://filter/", 0) == 0 && lower.size() >= 9 && lower.compare(lower.size() - 9, 9, "resource=") == 0;
}

bool IsSuperglobal(std::string_view name) {
    // Asked at every variable read: most names start with neither letter of these.
    if (name.empty() || (name[0] != '_' && name[0] != 'H'))
        return false;
    // Written without the $ and compared in exact case, as PHP tells variable names apart by case.
    static const NameSet names{"_GET", "_POST", "_REQUEST", "_COOKIE", "_FILES", "_SERVER", "HTTP_GET_VARS",
                               "HTTP_POST_VARS", "HTTP_COOKIE_VARS", "HTTP_RAW_POST_DATA", "HTTP_POST_FILES",
                               "HTTP_SERVER_VARS"};
    return names.Has(name);
}
bool IsVisitorServerKey(const std::string& key) {
    // PHP files each request header under HTTP_ and its name, so the prefix covers headers that no
    // list could name in full.
    return key.rfind("HTTP_", 0) == 0 || In(key, {"QUERY_STRING", "REQUEST_URI", "PHP_AUTH_USER", "PHP_AUTH_PW",
                                                  "PATH_INFO", "PHP_SELF", "SCRIPT_URI"});
}
namespace {

// In any ASCII case as it goes, not lower-cased first: every literal is looked at.
char LowerAt(std::string_view text, size_t i) {
    const char c = text[i];
    // The subtraction wraps in an unsigned byte, so one comparison tests both ends of the range:
    // 'A' to 'Z' give 0 to 25, '[' gives 26 and '@' gives 255.
    return static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
}
// `name` must be lower case, since only the text is folded, and i must not pass the text's end, or
// the subtraction wraps.
bool NameAt(std::string_view text, size_t i, std::string_view name) {
    if (text.size() - i < name.size())
        return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (LowerAt(text, i + k) != name[k])
            return false;
    return true;
}
// A shell's name at byte i, found from its first two bytes. "cmd /c" and "cmd /k" count only at the start.
bool ShellNameAt(std::string_view text, size_t i) {
    // The bytes around a name are not looked at, so "mycmd.exe.bak" matches at byte 2.
    switch (LowerAt(text, i)) {
    case 'c':
        return NameAt(text, i, "cmd.exe") || NameAt(text, i, "command.com") ||
               (i == 0 && (NameAt(text, 0, "cmd /c") || NameAt(text, 0, "cmd /k")));
    case '/':
        return NameAt(text, i, "/bin/sh") || NameAt(text, i, "/bin/bash");
    case 'p':
        return NameAt(text, i, "powershell");
    case 'x':
        return NameAt(text, i, "xp_cmdshell");
    default:
        return false;
    }
}

} // namespace

bool NamesShell(std::string_view text) {
    // The shortest names, "cmd.exe" and "/bin/sh", have seven bytes; of fewer, only "cmd" and "cmd /c".
    if (text.size() < 7)
        return (text.size() == 3 || text.size() == 6) && LowerAt(text, 0) == 'c' &&
               (text.size() == 3 ? NameAt(text, 0, "cmd") : ShellNameAt(text, 0));
#if defined(__SSE2__)
    // Only where the first two bytes may be those of a name (cm, co, /b, po, xp): c, p, x or / before
    // b, m, o or p. p and x differ in one bit (0x08), and so do m and o (0x02): one compare for each pair.
    const auto starts = [](__m128i x, __m128i next) {
        // 'p' is 0x70 and 'x' 0x78; with 0x28 set, both and their capitals become 0x78, and no
        // other byte does.
        const __m128i first = _mm_or_si128(_mm_or_si128(LetterEqual(x, 'c'), BytesEqual(x, '/')),
                                           _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x28)), _mm_set1_epi8('x')));
        // The two tests are independent, so pairs such as "xb" pass as well; they only cost a call
        // of ShellNameAt(), which turns them away.
        const __m128i second = _mm_or_si128(_mm_or_si128(LetterEqual(next, 'b'), LetterEqual(next, 'p')),
                                            _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(0x22)), _mm_set1_epi8('o')));
        return _mm_movemask_epi8(_mm_and_si128(first, second));
    };
    // One byte ahead for `next`, seven for the shortest name. The six bytes of "cmd /c" do not
    // upset this: they count only at byte 0, a place that a text of seven bytes or more always
    // has.
    return ForEachStart<1, 7>(text, starts, [](std::string_view within, size_t i) { return ShellNameAt(within, i); });
#else
    for (size_t i = 0; i + 7 <= text.size(); ++i)
        if (ShellNameAt(text, i))
            return true;
    return false;
#endif
}
std::string LastPart(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}
// Compares whole parts, split at '.' and '[': "request.path" has the part "path", "request.mypath"
// does not. A ']' stays with its part, so "[path]" gives "path]", which is no match.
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

// The object in front is not checked: "request.url" and "page.url" both give true, so the caller
// has to know that the path is a request's.
bool IsServerRequestPart(const std::string& lowerPath) {
    for (const char* part : {"servervariables", "physicalpath", "physicalapplicationpath", "applicationpath", "path",
                             "filepath", "currentexecutionfilepath", "apprelativecurrentexecutionfilepath", "url",
                             "rawurl", "mappath", "userhostaddress", "userhostname"})
        if (HasPart(lowerPath, part))
            return true;
    return false;
}

uint8_t RegistryRoot(const std::string& lowerPath) {
    size_t at = lowerPath.find("registry");
    if (at == std::string::npos)
        return 0;
    at += 8;
    // Both Registry.Users and RegistryHive.Users are read. Any other ending, as in
    // "registrykey.users", fails the test for a dot that follows.
    if (lowerPath.compare(at, 4, "hive") == 0)
        at += 4;
    if (at >= lowerPath.size() || lowerPath[at] != '.')
        return 0;
    const size_t end = lowerPath.find_first_of(".([", at + 1);
    // With nothing to end the root, the npos passed as the length takes the rest of the path.
    // After a closing dot the root is empty and matches none.
    const std::string_view root = std::string_view(lowerPath).substr(at + 1, end == std::string::npos ? end : end - at - 1);
    // The order fixes the bits: "registry.localmachine.opensubkey" finds index 2 and returns 4.
    // Seven roots fit the uint8_t result, which has room for eight.
    static const char* const kRoots[] = {"classesroot", "currentuser", "localmachine", "users", "currentconfig",
                                         "performancedata", "dyndata"};
    for (size_t i = 0; i < sizeof(kRoots) / sizeof(kRoots[0]); ++i)
        if (root == kRoots[i])
            return static_cast<uint8_t>(1u << i);
    return 0;
}

} // namespace policy::detector::analysis
