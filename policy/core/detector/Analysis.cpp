#include "Analysis.h"

#include "Fold.h"
#include "PhpLexer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace policy::detector {

namespace {

constexpr size_t kMaxStatementTokens = 4096;
constexpr size_t kMaxStatementBytes = 1 << 20;
constexpr size_t kMaxKnownText = 4096;
constexpr size_t kMaxVariables = 8192;
constexpr size_t kMaxFunctions = 1024;
constexpr size_t kMaxChain = 6;
constexpr int kMaxDepth = 64;
constexpr size_t kMaxParams = 16;

enum : uint8_t { kNoSink = 0, kCodeSink = 1, kExecSink = 2 };

constexpr uint32_t kTaint = kRequest | kDecoded | kControl | kParam | kRemote;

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
// Callback position of the functions that call a function given by name.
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
// Functions whose result carries nothing of the request: numbers, truth values, hashes, escaped text.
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
// A file of data, not of code, that a page includes: where code is hidden.
bool HiddenCodeFile(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = Lower(path.substr(dot + 1));
    return In(ext, {"jpg", "jpeg", "gif", "png", "bmp", "ico", "zip", "rar", "mp3", "tmp"});
}

// A file name the server runs as a page.
bool IsScriptName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = Lower(path.substr(dot + 1));
    return In(ext, {"php", "php3", "php4", "php5", "phtml", "asp", "aspx", "asa", "cer", "ashx", "jsp"});
}

bool IsSuperglobal(const std::string& name) {
    return In(name, {"_GET", "_POST", "_REQUEST", "_COOKIE", "_FILES", "_SERVER", "HTTP_GET_VARS", "HTTP_POST_VARS",
                     "HTTP_COOKIE_VARS", "HTTP_RAW_POST_DATA", "HTTP_POST_FILES", "HTTP_SERVER_VARS"});
}
// Keys of $_SERVER the visitor writes.
bool IsVisitorServerKey(const std::string& key) {
    return key.rfind("HTTP_", 0) == 0 || In(key, {"QUERY_STRING", "REQUEST_URI", "PHP_AUTH_USER", "PHP_AUTH_PW",
                                                  "PATH_INFO", "PHP_SELF", "SCRIPT_URI"});
}
bool NamesShell(const std::string& lower) {
    return lower.find("cmd.exe") != std::string::npos || lower.find("/bin/sh") != std::string::npos ||
           lower.find("/bin/bash") != std::string::npos || lower.find("powershell") != std::string::npos ||
           lower == "cmd" || lower.rfind("cmd /c", 0) == 0 || lower.rfind("cmd /k", 0) == 0 ||
           lower.find("command.com") != std::string::npos;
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

void KeepChain(std::vector<DetectorStep>& chain, DetectorStep step) {
    if (!chain.empty() && chain.back().line == step.line && chain.back().text == step.text)
        return;
    if (chain.size() >= kMaxChain)
        chain.erase(chain.begin() + 1);
    chain.push_back(std::move(step));
}

// The taint of two values brought together: the chain of the marked one.
void Merge(Value& into, const Value& other) {
    if ((other.flags & kTaint) && (!(into.flags & kTaint) || into.chain.empty()))
        into.chain = other.chain;
    into.flags |= other.flags;
    into.params |= other.params;
    if (into.unset.empty())
        into.unset = other.unset;
    if (into.origin.empty())
        into.origin = other.origin;
}

// The value with a step that names the function it holds, for the chain.
Value Named(const Value& value, uint64_t line, const std::string& name) {
    Value v = value;
    std::string shown = name.substr(0, 40);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    KeepChain(v.chain, DetectorStep{line, "names \"" + shown + "\""});
    return v;
}

Value Known(std::string text, uint32_t flags = 0) {
    Value v;
    v.known = true;
    v.text = std::move(text);
    v.flags = flags;
    return v;
}

} // namespace

void Analysis::Reset(ScriptLanguage language) {
    m_language = language;
    m_dialect = language == ScriptLanguage::Php ? Dialect::Php : language == ScriptLanguage::AspNet ? Dialect::C : Dialect::Vb;
    for (auto& p : m_pending) {
        p.tokens.clear();
        p.bytes = 0;
    }
    m_tokens.clear();
    m_vars.clear();
    m_functions.clear();
    m_laterCalls.clear();
    m_edges.clear();
    m_decoderScopes.clear();
    m_assigned.clear();
    m_unsetSinks.clear();
    m_validated.clear();
    m_includes = false;
    m_extractedAny = false;
    m_extractedRequest = false;
    m_nestedRuns = 0;
    m_scopes.clear();
    m_depth = 0;
    m_extracted = false;
    m_functionHead = false;
    m_blob = m_decoder = m_dynamicCode = m_socket = m_process = m_shellText = m_started = m_requestOpened = false;
    m_startInfo.clear();
    m_finding.reset();
}

void Analysis::Take(Token& token) {
    Statement& s = m_pending[static_cast<size_t>(m_dialect)];
    bool brace = token.kind == TokenKind::Punct && (token.text == "{" || token.text == "}") && m_dialect != Dialect::Vb;
    // PHP braces inside an expression: ${'name'}, $s{0}, $o->{'name'}.
    if (brace && m_dialect == Dialect::Php) {
        if (token.text == "{" && !s.tokens.empty()) {
            const Token& before = s.tokens.back();
            if ((before.kind == TokenKind::Punct && (before.text == "$" || before.text == ">")) ||
                before.kind == TokenKind::Variable || (before.kind == TokenKind::Punct && before.text == "]" && s.braces > 0)) {
                if (before.text != ">" || (s.tokens.size() > 1 && s.tokens[s.tokens.size() - 2].text == "-")) {
                    ++s.braces;
                    brace = false;
                }
            }
        } else if (token.text == "}" && s.braces > 0) {
            --s.braces;
            brace = false;
        }
    } else if (brace && m_dialect == Dialect::C) {
        // An object literal after '=', '(', ',', ':' or "return" is part of the statement.
        if (token.text == "{" && !s.tokens.empty()) {
            const Token& before = s.tokens.back();
            if ((before.kind == TokenKind::Punct && (before.text == "=" || before.text == "(" || before.text == "," ||
                                                     before.text == ":" || before.text == "[")) ||
                (before.kind == TokenKind::Word && before.text == "return")) {
                ++s.braces;
                brace = false;
            }
        } else if (token.text == "}" && s.braces > 0) {
            --s.braces;
            brace = false;
        }
    }
    if (token.kind == TokenKind::End || brace) {
        m_functionHead = false;
        m_openBrace = brace && token.text == "{";
        Run(s);
        m_openBrace = false;
        if (brace)
            StructureBrace(static_cast<uint8_t>(token.text[0]));
        return;
    }
    if (token.kind == TokenKind::String && (m_dialect != Dialect::Php || !token.command) &&
        LooksEncoded(token.text, token.length) && !m_blob) {
        m_blob = true;
        m_blobOffset = token.offset;
        m_blobLine = token.line;
    }
    s.bytes += token.text.size() + token.names.size();
    s.tokens.push_back(std::move(token));
    if (s.tokens.size() >= kMaxStatementTokens || s.bytes >= kMaxStatementBytes)
        Run(s);
}

void Analysis::StructureBrace(uint8_t brace) {
    if (brace == '{') {
        ++m_depth;
        if (m_functionHead && !m_scopes.empty() && m_scopes.back().depth == 0)
            m_scopes.back().depth = m_depth;
        m_functionHead = false;
        return;
    }
    if (!m_scopes.empty() && m_scopes.back().depth == m_depth)
        m_scopes.pop_back();
    if (m_depth > 0)
        --m_depth;
}

void Analysis::Run(Statement& statement) {
    m_tokens.swap(statement.tokens);
    statement.tokens.clear();
    statement.bytes = 0;
    statement.braces = 0;
    m_at = 0;
    m_end = m_tokens.size();
    if (m_end == 0)
        return;

    // A function's head: its parameters are marked so that a sink reached from them is known.
    auto openScope = [&](std::string name, std::vector<std::string> params, int depth) {
        if (m_scopes.size() >= 32)
            return;
        Scope scope;
        scope.function = Lower(name);
        scope.depth = depth;
        for (size_t i = 0; i < params.size() && i < kMaxParams; ++i) {
            Value v;
            v.flags = kParam;
            v.params = 1u << i;
            m_vars[Key(params[i])] = v;
            MarkAssigned(Key(params[i]));
            scope.params.push_back(params[i]);
        }
        m_scopes.push_back(std::move(scope));
        m_functionHead = true;
    };
    if (m_dialect != Dialect::Vb && m_openBrace) {
        for (size_t k = 0; k + 1 < m_end; ++k) {
            if (m_tokens[k].kind != TokenKind::Word || Lower(m_tokens[k].text) != "function")
                continue;
            std::string name;
            size_t p = k + 1;
            if (p < m_end && m_tokens[p].kind == TokenKind::Word)
                name = m_tokens[p++].text;
            if (p < m_end && Is(p, '&'))
                ++p;
            std::vector<std::string> params;
            if (Is(p, '(')) {
                int depth = 0;
                for (size_t q = p; q < m_end; ++q) {
                    if (Is(q, '('))
                        ++depth;
                    else if (Is(q, ')') && --depth == 0)
                        break;
                    else if (depth == 1 && (m_tokens[q].kind == TokenKind::Variable ||
                                            (m_dialect == Dialect::C && m_tokens[q].kind == TokenKind::Word &&
                                             (q + 1 >= m_end || Is(q + 1, ',') || Is(q + 1, ')')))))
                        params.push_back(m_tokens[q].kind == TokenKind::Variable ? "$" + m_tokens[q].text : m_tokens[q].text);
                }
            }
            openScope(name, params, 0);
            break;
        }
        // A C# method: "... Type Name(Type a, Type b)" before a brace.
        if (!m_functionHead && m_dialect == Dialect::C && Is(m_end - 1, ')') && m_tokens[0].kind == TokenKind::Word &&
            !In(Lower(m_tokens[0].text), {"if", "for", "foreach", "while", "switch", "catch", "using", "lock", "else",
                                          "return", "fixed"})) {
            size_t open = m_end;
            int depth = 0;
            for (size_t q = m_end; q-- > 0;) {
                if (Is(q, ')'))
                    ++depth;
                else if (Is(q, '(') && --depth == 0) {
                    open = q;
                    break;
                }
            }
            if (open != m_end && open > 0 && m_tokens[open - 1].kind == TokenKind::Word) {
                bool assignment = false;
                for (size_t q = 0; q < open; ++q)
                    assignment = assignment || Is(q, '=') || Is(q, '.');
                if (!assignment) {
                    std::vector<std::string> params;
                    for (size_t q = open + 1; q + 1 < m_end; ++q)
                        if (m_tokens[q].kind == TokenKind::Word && (Is(q + 1, ',') || Is(q + 1, ')')))
                            params.push_back(m_tokens[q].text);
                    openScope(m_tokens[open - 1].text, params, 0);
                }
            }
        }
    }

    if (m_dialect == Dialect::Vb) {
        RunVb();
    } else {
        size_t i = 0;
        while (m_at < m_end) {
            const size_t before = m_at;
            if (m_dialect == Dialect::Php)
                RunPhp(i);
            else
                RunC(i);
            if (m_at == before)
                ++m_at;
        }
    }
    m_tokens.clear();
}

void Analysis::RunPhp(size_t&) {
    if (IsWord(m_at, "foreach") && Is(m_at + 1, '(')) {
        m_at += 2;
        Value source = Expr(0);
        if (IsWord(m_at, "as")) {
            ++m_at;
            // The loop variable may take any item: the names of superglobals among them are kept.
            Value item = source;
            item.known = false;
            item.text.clear();
            for (const auto& [key, text] : source.items)
                if (IsSuperglobal(text))
                    item.flags |= kNamesRequest;
            item.items.clear();
            while (m_at < m_end && !Is(m_at, ')')) {
                if (m_tokens[m_at].kind == TokenKind::Variable) {
                    // The key of "as $k => $v" is the name of a field, not what the visitor wrote in it.
                    Value v = item;
                    if (Is(m_at + 1, '=') && Is(m_at + 2, '>'))
                        v.flags &= ~kRequest;
                    Assign("$" + m_tokens[m_at].text, v, false, m_at);
                }
                ++m_at;
            }
        }
        return;
    }
    if (IsWord(m_at, "global") || IsWord(m_at, "static") || IsWord(m_at, "catch") || IsWord(m_at, "list") ||
        IsWord(m_at, "unset")) {
        for (size_t q = m_at; q < m_end; ++q)
            if (m_tokens[q].kind == TokenKind::Variable)
                MarkAssigned("$" + m_tokens[q].text);
    }
    if (IsWord(m_at, "include") || IsWord(m_at, "include_once") || IsWord(m_at, "require") || IsWord(m_at, "require_once"))
        m_includes = true;
    Expr(0);
    if (Is(m_at, ',') || Is(m_at, ')') || Is(m_at, ']') || Is(m_at, ':'))
        ++m_at;
}

void Analysis::RunC(size_t&) {
    // A declaration "Type name = value": judged as "name = value".
    if (m_at + 2 < m_end && m_tokens[m_at].kind == TokenKind::Word) {
        const std::string first = Lower(m_tokens[m_at].text);
        if (first == "foreach" && Is(m_at + 1, '(')) {
            size_t in = m_at + 2;
            while (in < m_end && !IsWord(in, "in"))
                ++in;
            if (in < m_end && in > m_at + 2) {
                const std::string var = m_tokens[in - 1].text;
                m_at = in + 1;
                Value source = Expr(0);
                Assign(var, source, false, in - 1);
                return;
            }
        }
        size_t q = m_at;
        int angle = 0;
        while (q < m_end) {
            if (Is(q, '<'))
                ++angle;
            else if (Is(q, '>'))
                --angle;
            else if (!(m_tokens[q].kind == TokenKind::Word || Is(q, '.') || Is(q, '[') || Is(q, ']') || Is(q, ',') ||
                       Is(q, '?') || (Is(q, ':') && !Is(q + 1, ':'))) || (angle == 0 && Is(q, ',')))
                break;
            ++q;
        }
        if (q > m_at + 1 && q < m_end && Is(q, '=') && !Is(q + 1, '=') && m_tokens[q - 1].kind == TokenKind::Word &&
            angle == 0 && (m_tokens[q - 2].kind == TokenKind::Word || Is(q - 2, '>') || Is(q - 2, ']') || Is(q - 2, '?')))
            m_at = q - 1;
        // JScript.NET "var name : Type = value".
        if (q > m_at + 3 && q < m_end && Is(q, '=') && Is(q - 2, ':') && m_tokens[q - 3].kind == TokenKind::Word) {
            const Token name = m_tokens[q - 3];
            m_at = q + 1;
            Value value = Expr(0);
            Assign(name.text, value, false, q - 3);
            return;
        }
    }
    Expr(0);
    if (Is(m_at, ',') || Is(m_at, ')') || Is(m_at, ']') || Is(m_at, ':'))
        ++m_at;
}

void Analysis::RunVb() {
    static const char* const modifiers[] = {"public", "private", "dim", "const", "set", "let", "call", "redim",
                                            "static", "preserve", "global", "shared", "protected", "friend"};
    // "If ... Then statement" on one line: the condition, then the statement.
    for (size_t k = 0; k < m_end; ++k) {
        if (IsWord(k, "then") || (IsWord(k, "else") && k > 0)) {
            if (k + 1 < m_end) {
                const size_t end = m_end;
                m_end = k;
                Expr(0);
                std::vector<Token> rest(std::make_move_iterator(m_tokens.begin() + static_cast<long>(k) + 1),
                                        std::make_move_iterator(m_tokens.begin() + static_cast<long>(end)));
                m_tokens.swap(rest);
                m_at = 0;
                m_end = m_tokens.size();
                RunVb();
                return;
            }
            break;
        }
    }
    while (m_at < m_end && m_tokens[m_at].kind == TokenKind::Word) {
        const std::string w = Lower(m_tokens[m_at].text);
        bool modifier = false;
        for (const char* m : modifiers)
            modifier = modifier || w == m;
        if (!modifier)
            break;
        ++m_at;
    }
    if (m_at >= m_end)
        return;
    const std::string first = m_tokens[m_at].kind == TokenKind::Word ? Lower(m_tokens[m_at].text) : std::string();
    if ((first == "function" || first == "sub") && m_at + 1 < m_end) {
        std::vector<std::string> params;
        for (size_t q = m_at + 2; q < m_end; ++q) {
            if (m_tokens[q].kind != TokenKind::Word)
                continue;
            const std::string w = Lower(m_tokens[q].text);
            if (In(w, {"byval", "byref", "optional", "paramarray"}))
                continue;
            if (Is(q - 1, '(') || Is(q - 1, ',') || (q >= 1 && In(Lower(m_tokens[q - 1].text), {"byval", "byref", "optional"})))
                params.push_back(m_tokens[q].text);
        }
        if (m_scopes.size() < 32) {
            Scope scope;
            scope.function = Lower(m_tokens[m_at + 1].text);
            scope.depth = -1;
            for (size_t i = 0; i < params.size() && i < kMaxParams; ++i) {
                Value v;
                v.flags = kParam;
                v.params = 1u << i;
                m_vars[Key(params[i])] = v;
            }
            m_scopes.push_back(scope);
        }
        return;
    }
    if (first == "end") {
        if ((IsWord(m_at + 1, "function") || IsWord(m_at + 1, "sub")) && !m_scopes.empty() && m_scopes.back().depth == -1)
            m_scopes.pop_back();
        return;
    }
    if (first == "for" && IsWord(m_at + 1, "each")) {
        size_t in = m_at + 2;
        while (in < m_end && !IsWord(in, "in"))
            ++in;
        if (in < m_end && in == m_at + 3) {
            const std::string var = m_tokens[m_at + 2].text;
            m_at = in + 1;
            Value source = Expr(0);
            Assign(var, source, false, m_at - 1);
            return;
        }
    }
    if (In(first, {"if", "elseif", "while", "do", "loop", "until", "for", "select", "case", "with", "return",
                   "response", "exit", "next", "wend", "else", "option", "on", "class", "property", "imports",
                   "namespace", "try", "catch", "finally", "throw", "using", "get"}) &&
        first != "response") {
        ++m_at;
        while (m_at < m_end) {
            const size_t before = m_at;
            Expr(0);
            if (m_at == before)
                ++m_at;
        }
        return;
    }
    // "name = value", "name(i) = value", "obj.name = value", VB.NET "name As Type = value".
    size_t eq = m_end;
    int depth = 0;
    for (size_t q = m_at; q < m_end; ++q) {
        if (Is(q, '('))
            ++depth;
        else if (Is(q, ')'))
            --depth;
        else if (depth == 0 && Is(q, '=')) {
            eq = q;
            break;
        } else if (depth == 0 && !(m_tokens[q].kind == TokenKind::Word || Is(q, '.')) && m_tokens[q].kind != TokenKind::String &&
                   m_tokens[q].kind != TokenKind::Number && !Is(q, ',')) {
            break;
        }
    }
    if (eq < m_end && (m_tokens[m_at].kind == TokenKind::Word || (Is(m_at, '.') && eq > m_at + 1)) && eq > m_at) {
        std::string key;
        for (size_t q = m_at; q < eq; ++q) {
            if (IsWord(q, "as"))
                break;
            if (m_tokens[q].kind == TokenKind::Word)
                key += (key.empty() ? "" : ".") + m_tokens[q].text;
            else if (Is(q, '('))
                break;
        }
        const size_t at = m_at;
        m_at = eq + 1;
        Value value = Expr(0);
        const std::string lowerKey = Lower(key);
        const std::string last = LastPart(lowerKey);
        if (last == "arguments" || last == "filename") {
            if (value.flags & (kRequest | kControl))
                Sink(RuleId::NetRequestToProcess, value, at);
            ParamSink(value, kExecSink);
        }
        Assign(key, value, false, at);
        return;
    }
    // A call without brackets: "Execute x", "obj.Run cmd, 0".
    if (m_tokens[m_at].kind == TokenKind::Word) {
        size_t q = m_at + 1;
        std::string path = m_tokens[m_at].text;
        while (q + 1 < m_end && Is(q, '.') && m_tokens[q + 1].kind == TokenKind::Word) {
            path += "." + m_tokens[q + 1].text;
            q += 2;
        }
        if (q < m_end && !Is(q, '(') && !Is(q, '=') && !Is(q, '.')) {
            const size_t at = m_at;
            m_at = q;
            std::vector<Value> args;
            while (m_at < m_end) {
                const size_t before = m_at;
                args.push_back(Expr(0));
                if (Is(m_at, ','))
                    ++m_at;
                else if (m_at == before)
                    ++m_at;
            }
            // The object the method is called on, when it is a variable.
            Value receiver;
            const size_t dot = path.rfind('.');
            if (dot != std::string::npos)
                receiver = Lookup(path.substr(0, dot), at);
            Call(Lower(path), dot != std::string::npos ? &receiver : nullptr, args, false, at, nullptr);
            return;
        }
    }
    while (m_at < m_end) {
        const size_t before = m_at;
        Expr(0);
        if (m_at == before)
            ++m_at;
    }
}

bool Analysis::Is(size_t at, char punct) const {
    return at < m_end && m_tokens[at].kind == TokenKind::Punct && m_tokens[at].text.size() == 1 && m_tokens[at].text[0] == punct;
}

bool Analysis::IsWord(size_t at, const char* lower) const {
    if (at >= m_end || m_tokens[at].kind != TokenKind::Word)
        return false;
    const std::string& t = m_tokens[at].text;
    const size_t n = std::strlen(lower);
    if (t.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if ((t[i] >= 'A' && t[i] <= 'Z' ? t[i] | 0x20 : t[i]) != lower[i])
            return false;
    return true;
}

bool Analysis::AtEnd() const { return m_at >= m_end; }

std::string Analysis::Key(const std::string& name) const {
    return m_dialect == Dialect::Vb ? Lower(name) : name;
}

DetectorStep Analysis::StepAt(size_t at) const {
    DetectorStep step;
    step.line = at < m_end ? m_tokens[at].line : (m_end ? m_tokens[m_end - 1].line : 0);
    std::string text;
    for (size_t i = 0; i < m_end && text.size() < 96; ++i) {
        const Token& t = m_tokens[i];
        std::string part;
        switch (t.kind) {
        case TokenKind::Variable: part = "$" + t.text; break;
        case TokenKind::String: {
            const char q = m_dialect == Dialect::Php ? '\'' : '"';
            std::string body = t.text.substr(0, 24);
            for (char& c : body)
                if (static_cast<unsigned char>(c) < 0x20)
                    c = ' ';
            part = q + body + (t.text.size() > 24 ? "..." : "") + q;
            break;
        }
        default: part = t.text; break;
        }
        const bool wordy = !part.empty() && IsWordByte(static_cast<uint8_t>(part[0]));
        if (!text.empty() && wordy && IsWordByte(static_cast<uint8_t>(text.back())))
            text += ' ';
        text += part;
    }
    if (text.size() > 96)
        text = text.substr(0, 93) + "...";
    step.text = std::move(text);
    return step;
}

void Analysis::Report(RuleId rule, size_t at, std::vector<DetectorStep> chain) {
    if (m_finding)
        return;
    Finding f;
    f.rule = rule;
    f.offset = at < m_end ? m_tokens[at].offset : 0;
    f.chain = std::move(chain);
    m_finding = std::move(f);
}

Value Analysis::Named(const Value& value, size_t at) const {
    return policy::detector::Named(value, at < m_end ? m_tokens[at].line : 0, value.text);
}

void Analysis::Sink(RuleId rule, const Value& value, size_t at) {
    std::vector<DetectorStep> chain = value.chain;
    KeepChain(chain, StepAt(at));
    Report(rule, at, std::move(chain));
}

void Analysis::ParamSink(const Value& value, uint8_t sink) {
    if (!(value.flags & kParam) || !value.params || m_scopes.empty() || m_functions.size() >= kMaxFunctions)
        return;
    Function& f = m_functions[m_scopes.back().function];
    for (size_t i = 0; i < kMaxParams; ++i) {
        if (!(value.params & (1u << i)))
            continue;
        if (f.sinks.size() <= i)
            f.sinks.resize(i + 1, kNoSink);
        if (f.sinks[i] == kNoSink)
            f.sinks[i] = sink;
    }
}

void Analysis::CheckUserCall(const std::string& name, const std::vector<Value>& args, size_t at) {
    auto it = m_functions.find(name);
    for (size_t i = 0; i < args.size() && i < kMaxParams; ++i) {
        // A parameter passed on: the caller's parameter reaches whatever the callee's reaches.
        if ((args[i].flags & kParam) && !m_scopes.empty() && m_edges.size() < 1024) {
            for (size_t p = 0; p < kMaxParams; ++p)
                if (args[i].params & (1u << p))
                    m_edges.push_back({m_scopes.back().function, static_cast<uint8_t>(p), name, static_cast<uint8_t>(i)});
        }
        if (!(args[i].flags & (kRequest | kControl)))
            continue;
        if (it != m_functions.end() && i < it->second.sinks.size() && it->second.sinks[i] != kNoSink) {
            Sink(UserSinkRule(it->second.sinks[i]), args[i], at);
            return;
        }
        if (m_laterCalls.size() < 256) {
            auto& later = m_laterCalls[name];
            if (!(later.first & (1u << i))) {
                later.first |= 1u << i;
                if (later.second.chain.empty()) {
                    later.second.offset = at < m_end ? m_tokens[at].offset : 0;
                    later.second.chain = args[i].chain;
                    KeepChain(later.second.chain, StepAt(at));
                }
            }
        }
    }
}

RuleId Analysis::UserSinkRule(uint8_t sink) const {
    const bool code = sink == kCodeSink;
    return m_language == ScriptLanguage::Php ? (code ? RuleId::PhpRequestToEval : RuleId::PhpRequestToExec)
           : m_language == ScriptLanguage::AspNet ? (code ? RuleId::NetRequestToEval : RuleId::NetRequestToProcess)
                                                   : (code ? RuleId::AspRequestToExecute : RuleId::AspRequestToShell);
}

void Analysis::SkipBalanced() {
    int depth = 0;
    while (m_at < m_end) {
        if (Is(m_at, '(') || Is(m_at, '['))
            ++depth;
        else if (Is(m_at, ')') || Is(m_at, ']')) {
            if (--depth <= 0) {
                ++m_at;
                return;
            }
        }
        ++m_at;
    }
}

Value Analysis::Source(const std::string& text, size_t at, uint32_t flags) {
    (void)text;
    Value v;
    v.flags = flags | kLead;
    KeepChain(v.chain, StepAt(at));
    return v;
}

std::optional<Finding> Analysis::Nested(const std::string& text, bool code) {
    if (m_nesting >= 2 || m_nestedRuns >= 16 || text.size() < 8)
        return std::nullopt;
    ++m_nestedRuns;
    Position position;
    Analysis inner;
    inner.Reset(ScriptLanguage::Php);
    inner.m_nesting = m_nesting + 1;
    PhpLexer lexer(position, inner);
    lexer.Reset();
    if (code) {
        for (char c : std::string("<?php "))
            lexer.Byte(static_cast<uint8_t>(c));
    }
    for (char c : text)
        lexer.Byte(static_cast<uint8_t>(c));
    lexer.Break();
    inner.Finish();
    return inner.Result();
}

bool Analysis::RunsParameter(const std::string& params, const std::string& body) {
    if (m_nesting >= 2 || m_nestedRuns >= 16 || params.size() > 256)
        return false;
    ++m_nestedRuns;
    Position position;
    Analysis inner;
    inner.Reset(ScriptLanguage::Php);
    inner.m_nesting = m_nesting + 1;
    PhpLexer lexer(position, inner);
    lexer.Reset();
    for (char c : "<?php function made_at_run_time(" + params + ") {" + body + "\n}")
        lexer.Byte(static_cast<uint8_t>(c));
    lexer.Break();
    inner.Finish();
    auto it = inner.m_functions.find("made_at_run_time");
    if (it == inner.m_functions.end())
        return false;
    for (uint8_t sink : it->second.sinks)
        if (sink != kNoSink)
            return true;
    return false;
}

void Analysis::NestedSink(const Value& value, bool code, size_t at) {
    if (!value.known || m_finding)
        return;
    if (!code && value.text.find("<?") == std::string::npos)
        return;
    std::optional<Finding> inner = Nested(value.text, code);
    if (!inner)
        return;
    std::vector<DetectorStep> chain = value.chain;
    KeepChain(chain, StepAt(at));
    for (const DetectorStep& step : inner->chain)
        KeepChain(chain, DetectorStep{step.line, "(in that code) " + step.text});
    Report(inner->rule, at, std::move(chain));
}

void Analysis::MarkAssigned(const std::string& key) {
    if (m_assigned.size() < kMaxVariables * 2)
        m_assigned.insert(key);
}

void Analysis::UnsetSink(RuleId rule, const Value& value, size_t at, bool code) {
    // Code must be the variable itself: eval('$x = "' . $y . '";') only fills in a template.
    if (m_dialect != Dialect::Php || !(value.flags & kUnset) || (code && (value.flags & kBuilt)) || value.unset.empty() ||
        m_unsetSinks.size() >= 32)
        return;
    Finding f;
    f.rule = rule;
    f.offset = at < m_end ? m_tokens[at].offset : 0;
    f.chain = value.chain;
    KeepChain(f.chain, DetectorStep{at < m_end ? m_tokens[at].line : 0, value.unset + " is set nowhere in the file"});
    KeepChain(f.chain, StepAt(at));
    m_unsetSinks.emplace_back(value.unset, std::move(f));
}

Value Analysis::Lookup(const std::string& key, size_t at) {
    if (m_dialect == Dialect::Php && key.size() > 1 && key[0] == '$' && IsSuperglobal(key.substr(1)))
        return Source(key, at, kRequest);
    if (m_dialect != Dialect::Php) {
        const std::string lower = Lower(key);
        if (HasPart(lower, "request"))
            return Source(key, at, kRequest);
        if (m_language == ScriptLanguage::AspNet && LastPart(lower) == "text" && lower.find('.') != std::string::npos)
            return Source(key, at, kControl);
        if (In(LastPart(lower), {"responsetext", "responsebody", "responsestream"}))
            return Source(key, at, kRemote);
    }
    auto it = m_vars.find(Key(key));
    if (it != m_vars.end())
        return it->second;
    if (m_dialect == Dialect::Php && key.size() > 1 && key[0] == '$' && key.find_first_of(".[") == std::string::npos &&
        !In(key, {"$this", "$GLOBALS", "$argv", "$argc", "$php_errormsg", "$http_response_header"})) {
        if (m_extracted)
            return Source(key, at, kRequest);
        if (!m_assigned.count(key)) {
            // Filled by register_globals, or by a file that includes this one: known at the end.
            Value v;
            v.flags = kUnset;
            v.unset = key;
            return v;
        }
    }
    return {};
}

void Analysis::Assign(const std::string& key, Value value, bool append, size_t at) {
    if (key.empty())
        return;
    // $cmd = stripslashes($cmd) sets nothing new: the value is still the one register_globals gave.
    if (value.unset != key && !append)
        MarkAssigned(key.substr(0, key.find_first_of(".[")));
    if (value.known && value.text.size() > kMaxKnownText) {
        value.known = false;
        value.text.clear();
    }
    if (!value.known)
        value.text.clear();
    if (value.flags & (kRequest | kDecoded | kControl))
        KeepChain(value.chain, StepAt(at));
    const std::string k = Key(key);
    if (!append) {
        for (const auto& [index, text] : value.items) {
            if (m_vars.size() >= kMaxVariables)
                break;
            m_vars[k + "[" + index + "]"] = Known(text, kBuilt);
            if (m_dialect == Dialect::C && m_vars.size() < kMaxVariables)
                m_vars[k + "." + index] = Known(text, kBuilt);
        }
    }
    value.items.clear();
    auto it = m_vars.find(k);
    if (it == m_vars.end()) {
        if (m_vars.size() >= kMaxVariables)
            return;
        if (append)
            value.known = false, value.text.clear();
        m_vars.emplace(k, std::move(value));
    } else if (append) {
        Value& old = it->second;
        if (old.known && value.known && old.text.size() + value.text.size() <= kMaxKnownText) {
            old.text += value.text;
            old.flags |= kBuilt;
        } else {
            old.known = false;
            old.text.clear();
        }
        Merge(old, value);
    } else {
        // A name set to one constant here and another there may be either: both are kept.
        std::vector<std::string> alternatives;
        const Value& old = it->second;
        if (value.known && old.known && old.text.size() <= 64 && value.text.size() <= 64 && old.text != value.text) {
            alternatives = old.alternatives;
            if (alternatives.size() < 8)
                alternatives.push_back(old.text);
        }
        it->second = std::move(value);
        it->second.alternatives = std::move(alternatives);
    }
    // An array item marks the whole array too.
    const size_t bracket = k.find_first_of("[");
    if (bracket != std::string::npos && bracket > 0) {
        const Value& item = m_vars.count(k) ? m_vars[k] : Value();
        if (item.flags & kTaint) {
            auto base = m_vars.find(k.substr(0, bracket));
            if (base == m_vars.end() && m_vars.size() < kMaxVariables)
                base = m_vars.emplace(k.substr(0, bracket), Value()).first;
            if (base != m_vars.end()) {
                Value copy = item;
                base->second.known = false;
                Merge(base->second, copy);
            }
        }
    }
}

std::vector<Value> Analysis::Args(uint8_t close, int depth) {
    std::vector<Value> args;
    while (m_at < m_end && !Is(m_at, static_cast<char>(close))) {
        const size_t before = m_at;
        Value v = Expr(depth + 1);
        if (args.size() < 32)
            args.push_back(std::move(v));
        if (Is(m_at, ','))
            ++m_at;
        else if (m_at == before || (!Is(m_at, static_cast<char>(close)) && m_at < m_end && (Is(m_at, ')') || Is(m_at, ']'))))
            ++m_at;
    }
    if (Is(m_at, static_cast<char>(close)))
        ++m_at;
    return args;
}

Value Analysis::Items(char close, int depth) {
    Value list;
    list.flags |= kList;
    long long next = 0;
    while (m_at < m_end && !Is(m_at, close)) {
        const size_t before = m_at;
        Value first = Expr(depth + 1);
        Value item = first;
        std::string key = std::to_string(next);
        const bool colon = m_dialect == Dialect::C && Is(m_at, ':') && !Is(m_at + 1, ':');
        if ((Is(m_at, '=') && Is(m_at + 1, '>')) || colon) {
            if (colon && !first.known && m_at > before && m_tokens[before].kind == TokenKind::Word) {
                first = Known(m_tokens[before].text);
            }
            m_at += colon ? 1 : 2;
            item = Expr(depth + 1);
            if (first.known)
                key = first.text.substr(0, 64);
            if (first.number)
                next = *first.number + 1;
        } else {
            ++next;
        }
        if (item.known && list.items.size() < 256 && item.text.size() <= 256)
            list.items.emplace_back(key, item.text);
        Merge(list, item);
        if (Is(m_at, ','))
            ++m_at;
        else if (m_at == before || (m_at < m_end && !Is(m_at, close) && (Is(m_at, ')') || Is(m_at, ']'))))
            ++m_at;
    }
    if (Is(m_at, close))
        ++m_at;
    list.known = false;
    list.text.clear();
    return list;
}

Value Analysis::Expr(int depth) {
    if (depth > kMaxDepth) {
        // Too deep to follow: the rest of the bracket counts as one opaque value.
        int d = 0;
        while (m_at < m_end) {
            if (Is(m_at, '(') || Is(m_at, '['))
                ++d;
            else if (Is(m_at, ')') || Is(m_at, ']')) {
                if (d == 0)
                    break;
                --d;
            } else if (d == 0 && Is(m_at, ','))
                break;
            ++m_at;
        }
        return {};
    }
    Value v = Binary(1, depth);
    while (m_at < m_end) {
        // The ternary and ?? (below the binary operators).
        if (Is(m_at, '?') && !Is(m_at + 1, '>')) {
            ++m_at;
            if (Is(m_at, '?')) {   // ??
                ++m_at;
                Value r = Expr(depth + 1);
                Merge(v, r);
                v.known = false;
                continue;
            }
            Value a = Is(m_at, ':') ? v : Expr(depth + 1);
            Value u;
            Merge(u, a);
            if (Is(m_at, ':') && !Is(m_at + 1, ':')) {
                ++m_at;
                Value b = Expr(depth + 1);
                Merge(u, b);
            }
            v = u;
            continue;
        }
        // PHP's word operators, lowest of all.
        if (m_dialect == Dialect::Php && (IsWord(m_at, "and") || IsWord(m_at, "or") || IsWord(m_at, "xor"))) {
            ++m_at;
            Value r = Expr(depth + 1);
            Merge(v, r);
            v.known = false;
            continue;
        }
        break;
    }
    return v;
}

Analysis::Op Analysis::PeekOp() const {
    Op op;
    if (m_at >= m_end)
        return op;
    const Token& t = m_tokens[m_at];
    if (t.kind == TokenKind::Word) {
        if (m_dialect == Dialect::Vb) {
            const std::string w = Lower(t.text);
            if (w == "andalso" || w == "orelse" || w == "eqv" || w == "imp")
                return {1, 'L', 1};
            if (w == "and" || w == "or" || w == "xor")   // bitwise as often as logical: marks kept
                return {2, '|', 1};
            if (w == "is" || w == "isnot" || w == "like")
                return {4, '=', 1};
            if (w == "mod")
                return {8, '%', 1};
        } else if (IsWord(m_at, "instanceof")) {
            return {4, '=', 1};
        }
        return op;
    }
    if (t.kind != TokenKind::Punct)
        return op;
    const char c = t.text[0];
    const auto next = [&](size_t k, char ch) { return Is(m_at + k, ch); };
    switch (c) {
    case '|':
        if (next(1, '|'))
            return {1, 'L', 2};
        if (next(1, '='))
            return op;
        return {2, '|', 1};
    case '&':
        if (m_dialect == Dialect::Vb)
            return next(1, '=') ? op : Op{6, '.', 1};
        if (next(1, '&'))
            return {1, 'L', 2};
        if (next(1, '='))
            return op;
        return {3, '&', 1};
    case '^':
        if (next(1, '='))
            return op;
        return {2, '^', 1};
    case '=':
        if (m_dialect == Dialect::Vb)
            return {4, '=', 1};
        if (next(1, '=') && next(2, '='))
            return {4, '=', 3};
        if (next(1, '='))
            return {4, '=', 2};
        return op;   // assignment or =>: not an operator here
    case '!':
        if (next(1, '=') && next(2, '='))
            return {4, '!', 3};
        if (next(1, '='))
            return {4, '!', 2};
        return op;
    case '<':
    case '>':
        if (next(1, c))
            return next(2, '=') ? op : Op{5, 's', 2};
        if (next(1, '=') || (c == '<' && next(1, '>')))
            return {4, '!', 2};
        if (c == '<' && next(1, '?'))
            return op;
        return {4, c, 1};
    case '+':
        if (next(1, '=') || next(1, '+'))
            return op;
        return {7, '+', 1};
    case '-':
        if (next(1, '=') || next(1, '>') || next(1, '-'))
            return op;
        return {7, '-', 1};
    case '.':
        if (m_dialect != Dialect::Php || next(1, '='))
            return op;
        return {7, '.', 1};
    case '*':
        if (next(1, '='))
            return op;
        if (next(1, '*'))
            return {9, '*', 2};
        return {8, '*', 1};
    case '/':
    case '%':
        if (next(1, '='))
            return op;
        return {8, c, 1};
    default:
        return op;
    }
}

Value Analysis::Apply(char op, Value v, const Value& r) {
    v.alternatives.clear();   // another value now
    const bool concat = op == '.' || (op == '+' && m_dialect != Dialect::Php && !(v.number && r.number));
    if (concat) {
        const bool known = v.known && r.known && v.text.size() + r.text.size() <= kMaxTokenText;
        std::string text = known ? v.text + r.text : std::string();
        // What a text starts with stays what it started with.
        const bool lead = (v.flags & kLead) || (v.known && v.text.empty() && (r.flags & kLead));
        Merge(v, r);
        v.flags = lead ? v.flags | kLead : v.flags & ~kLead;
        v.known = known;
        v.text = std::move(text);
        v.number.reset();
        v.flags |= kBuilt;
        return v;
    }
    // Comparisons and logic give a truth value, which carries nothing; of known values, it is known.
    if (op == '<' || op == '>' || op == '=') {
        if (v.known && r.known && (op != '=' || m_lastCompare == "==" || m_lastCompare == "===")) {
            const bool less = v.number && r.number ? *v.number < *r.number : v.text < r.text;
            const bool equal = v.number && r.number ? *v.number == *r.number : v.text == r.text;
            const bool truth = op == '<' ? less : op == '>' ? (!less && !equal) : equal;
            Value out = Known(truth ? "1" : "");
            out.number = truth ? 1 : 0;
            return out;
        }
        return {};
    }
    if (op == 'L' || op == '!')
        return {};
    if (m_dialect == Dialect::Php && (op == '^' || op == '|' || op == '&') && v.known && r.known && !v.number && !r.number) {
        // Strings combined byte by byte: a favourite of shells written without letters.
        const std::string& a = v.text;
        const std::string& b = r.text;
        std::string out;
        const size_t n = op == '|' ? std::max(a.size(), b.size()) : std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
            const uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
            out.push_back(static_cast<char>(op == '^' ? x ^ y : op == '|' ? x | y : x & y));
        }
        Merge(v, r);
        v.text = std::move(out);
        v.flags |= kBuilt;
        return v;
    }
    // Text xored with a key inside a function: the function decodes.
    if (op == '^' && !v.number && !r.number && !(v.known && r.known) && !m_scopes.empty() &&
        m_decoderScopes.size() < kMaxFunctions)
        m_decoderScopes.insert(m_scopes.back().function);
    if (v.number && r.number && ((op != '/' && op != '%') || *r.number != 0)) {
        const long long a = *v.number;
        const long long b = *r.number;
        long long n = op == '-' ? a - b : op == '*' ? a * b : op == '+' ? a + b : op == '^' ? a ^ b
                    : op == '|' ? a | b : op == '&' ? a & b : op == '/' ? a / b : op == '%' ? a % b : 0;
        if (n > 0x10FFFF * 16LL || n < -0x10FFFF * 16LL)
            n = 0;
        Value out = Known(std::to_string(n));
        out.number = n;
        return out;
    }
    Merge(v, r);
    v.known = false;
    v.text.clear();
    v.number.reset();
    return v;
}

Value Analysis::Binary(int minLevel, int depth) {
    Value v = Unary(depth);
    for (;;) {
        const Op op = PeekOp();
        if (op.level == 0 || op.level < minLevel)
            break;
        m_lastCompare.clear();
        for (size_t k = 0; k < op.length && m_at + k < m_end; ++k)
            m_lastCompare += m_tokens[m_at + k].text;
        m_at += op.length;
        Value r = Binary(op.level + 1, depth + 1);
        v = Apply(op.kind, std::move(v), r);
    }
    return v;
}

Value Analysis::Unary(int depth) {
    if (m_at >= m_end)
        return {};
    const Token& t = m_tokens[m_at];
    if (t.kind == TokenKind::Punct) {
        const char c = t.text[0];
        if (c == '!') {
            ++m_at;
            Unary(depth);
            return {};
        }
        if (c == '@' || c == '-' || c == '+' || c == '~' || c == '&' || c == '\\') {
            ++m_at;
            Value v = Unary(depth);
            if (c == '-' && v.number) {
                v.number = -*v.number;
                v.text = std::to_string(*v.number);
            } else if (c == '~' && v.known && !v.number) {
                for (char& ch : v.text)
                    ch = static_cast<char>(~static_cast<uint8_t>(ch));
                v.flags |= kBuilt;
            } else if (c == '+' && v.known && !v.number) {
                const std::optional<long long> n = v.text.empty() ? std::optional<long long>(0) : NumberOf(v.text);
                if (n) {
                    v = Known(std::to_string(*n));
                    v.number = n;
                }
            } else if (c == '~' || c == '-') {
                v.number.reset();
                v.known = v.known && c != '~';
            }
            return v;
        }
        if (c == '(') {
            // A cast: (int), (string) ...
            if (m_at + 2 < m_end && m_tokens[m_at + 1].kind == TokenKind::Word && Is(m_at + 2, ')') &&
                In(Lower(m_tokens[m_at + 1].text), {"int", "integer", "bool", "boolean", "float", "double", "string",
                                                     "array", "object", "binary", "long"})) {
                const std::string type = Lower(m_tokens[m_at + 1].text);
                m_at += 3;
                Value v = Unary(depth);
                if (type != "string" && type != "array" && type != "object" && type != "binary")
                    return {};
                return v;
            }
            ++m_at;
            Value v = Expr(depth + 1);
            if (Is(m_at, ')'))
                ++m_at;
            return Postfix(std::move(v), std::string(), depth);
        }
    }
    if (t.kind == TokenKind::Word) {
        const std::string w = Lower(t.text);
        if (w == "not") {
            ++m_at;
            Unary(depth);
            return {};
        }
        if (w == "new") {
            ++m_at;
            std::string path;
            if (m_at < m_end && m_tokens[m_at].kind == TokenKind::Variable) {   // new $class(...)
                ++m_at;
                while (Is(m_at, '-') && Is(m_at + 1, '>') && m_at + 2 < m_end) {
                    m_at += 3;
                }
            }
            while (m_at < m_end && (m_tokens[m_at].kind == TokenKind::Word || Is(m_at, '.') || Is(m_at, '\\'))) {
                if (m_tokens[m_at].kind == TokenKind::Word)
                    path += (path.empty() ? "" : ".") + m_tokens[m_at].text;
                ++m_at;
            }
            std::vector<Value> args;
            if (Is(m_at, '(')) {
                ++m_at;
                args = Args(')', depth);
            }
            const size_t at = m_at ? m_at - 1 : 0;
            Value object = Call("new " + Lower(path), nullptr, args, false, at, nullptr);
            // An object built from request data is ordinary; only the marks of known classes stay.
            if (!(object.flags & (kProcessInfo | kShellObject)))
                object.flags &= ~(kRequest | kControl);
            return Postfix(std::move(object), std::string(), depth);
        }
    }
    return Primary(depth);
}

Value Analysis::Primary(int depth) {
    const size_t at = m_at;
    Token& t = m_tokens[m_at];
    switch (t.kind) {
    case TokenKind::String: {
        ++m_at;
        Value v;
        v.known = t.names.empty();
        if (v.known)
            v.text = t.text;
        const std::string lower = Lower(t.text.substr(0, 256));
        if (NamesShell(lower)) {
            v.flags |= kShellText;
            if (lower != "cmd")
                m_shellText = true;
        }
        if (!t.names.empty()) {
            size_t start = 0;
            bool lead = false;
            while (start < t.names.size()) {
                const size_t space = t.names.find(' ', start);
                if (space == std::string::npos)
                    break;
                Value n = Lookup("$" + t.names.substr(start, space - start), at);
                // Only the variable the text starts with leads it: "$dir/$name" is under $dir.
                if (start == 0)
                    lead = !t.text.empty() && (t.text[0] == '$' || t.text[0] == '{') && (n.flags & kLead);
                Merge(v, n);
                start = space + 1;
            }
            v.flags = lead ? v.flags | kLead : v.flags & ~kLead;
            // Text around the variables: the value is built, not the variable itself.
            if (t.text.size() != t.names.size())
                v.flags |= kBuilt;
        }
        if (t.command && m_dialect == Dialect::Php) {
            m_process = true;
            UnsetSink(RuleId::PhpRequestGlobalToSink, v, at, false);
            if (v.flags & (kRequest | kControl))
                Sink(RuleId::PhpRequestToExec, v, at);
            ParamSink(v, kExecSink);
            return {};
        }
        return Postfix(std::move(v), std::string(), depth);
    }
    case TokenKind::Number: {
        ++m_at;
        Value v = Known(t.text);
        v.number = NumberOf(t.text);
        if (v.number)
            v.text = std::to_string(*v.number);
        return v;
    }
    case TokenKind::Variable: {
        ++m_at;
        const std::string name = "$" + t.text;
        return Postfix(Lookup(name, at), name, depth);
    }
    case TokenKind::Punct: {
        const char c = t.text[0];
        if (c == '$' && m_dialect == Dialect::Php) {   // variable variables: ${'_PO'.'ST'}, $$name
            ++m_at;
            Value name;
            if (Is(m_at, '{')) {
                ++m_at;
                name = Expr(depth + 1);
                if (Is(m_at, '}'))
                    ++m_at;
            } else if (m_at < m_end && m_tokens[m_at].kind == TokenKind::Variable) {
                name = Lookup("$" + m_tokens[m_at].text, m_at);
                ++m_at;
            } else if (Is(m_at, '$')) {
                name = Primary(depth + 1);
            }
            if (name.known && !name.text.empty()) {
                const std::string key = "$" + name.text;
                return Postfix(Lookup(key, at), key, depth);
            }
            if (name.flags & kNamesRequest)
                return Postfix(Source("$$", at, kRequest), std::string(), depth);
            // $$key = $value with a name from the request: register_globals done by hand.
            if (Is(m_at, '=') && !Is(m_at + 1, '=') && !Is(m_at + 1, '>')) {
                ++m_at;
                Value value = Expr(depth + 1);
                if ((value.flags & kRequest) || (name.flags & kRequest))
                    m_extracted = true;
                return value;
            }
            Value v;
            Merge(v, name);
            return Postfix(std::move(v), std::string(), depth);
        }
        if (c == '[') {
            ++m_at;
            return Postfix(Items(']', depth), std::string(), depth);
        }
        if (c == '{' && m_dialect == Dialect::C) {
            ++m_at;
            return Items('}', depth);
        }
        ++m_at;
        return {};
    }
    case TokenKind::Word: {
        const std::string w = Lower(t.text);
        ++m_at;
        if (m_dialect == Dialect::Php) {
            if (w == "function" || w == "fn") {   // a declaration or closure: its head, the body follows the brace
                if (Is(m_at, '&'))
                    ++m_at;
                if (m_at < m_end && m_tokens[m_at].kind == TokenKind::Word)
                    ++m_at;
                if (Is(m_at, '('))
                    SkipBalanced();
                if (IsWord(m_at, "use")) {
                    ++m_at;
                    SkipBalanced();
                }
                return {};
            }
            if ((w == "array" || w == "list") && Is(m_at, '(')) {
                ++m_at;
                return Postfix(Items(')', depth), std::string(), depth);
            }
            if (In(w, {"include", "include_once", "require", "require_once"})) {
                m_includes = true;
                Value path = Expr(depth + 1);
                if ((path.flags & kRequest) && (path.flags & kLead))
                    Sink(RuleId::PhpRequestToInclude, path, at);
                else if (path.known && HiddenCodeFile(path.text))
                    Sink(RuleId::PhpIncludesDataFile, Named(path, at), at);
                return {};
            }
            if (In(w, {"echo", "print", "return", "clone",
                       "yield", "throw", "case", "global", "static", "const", "var", "public", "private",
                       "protected", "final", "abstract", "else", "do", "try", "goto"}))
                return {};
            if (w == "as")
                return {};
        }
        return Postfix(Value(), t.text, depth);
    }
    case TokenKind::End:
        ++m_at;
        return {};
    }
    ++m_at;
    return {};
}

Value Analysis::Postfix(Value base, std::string path, int depth) {
    // Where the name read last began: a call is reported there.
    const size_t from = m_at > 0 ? m_at - 1 : 0;
    // A bare name in `path` with no value yet: a function to call, a constant, a VB or C variable.
    bool bare = !path.empty() && path[0] != '$';
    Value receiver;
    bool hasReceiver = false;
    auto resolve = [&]() {
        if (!bare)
            return;
        bare = false;
        if (m_dialect == Dialect::Php) {
            const std::string lower = Lower(path);
            if (path.find('.') == std::string::npos && lower != "true" && lower != "false" && lower != "null") {
                base = Known(path);
                return;
            }
            base = Value();
            return;
        }
        base = Lookup(path, m_at ? m_at - 1 : 0);
        const std::string lower = Lower(path);
        if (!base.flags && !base.known && In(lower, {"eval", "execute", "executeglobal"}))
            base = Known(lower);   // the function itself, kept to be called later
        if (lower == "sockettype.raw" || lower == "system.net.sockets.sockettype.raw")
            Report(RuleId::NetSocketShell, m_at ? m_at - 1 : 0, {StepAt(m_at ? m_at - 1 : 0)});
    };
    while (m_at < m_end) {
        const size_t at = m_at;
        if (Is(m_at, '[') || (m_dialect == Dialect::Php && Is(m_at, '{'))) {
            const char close = Is(m_at, '[') ? ']' : '}';
            resolve();
            ++m_at;
            Value index = Is(m_at, close) ? Value() : Expr(depth + 1);
            if (Is(m_at, close))
                ++m_at;
            if (m_dialect == Dialect::Php && path == "$GLOBALS" && index.known) {
                path = "$" + index.text;
                base = Lookup(path, at);
                base.flags &= ~kUnset;   // a global another file sets
                base.unset.clear();
                continue;
            }
            if (m_dialect == Dialect::Php && path == "$_SERVER" && index.known && !IsVisitorServerKey(index.text))
                base = Value();
            if ((base.flags & kRequest) && base.origin.empty() && index.known)
                base.origin = path + "[" + index.text.substr(0, 64) + "]";
            if (!path.empty()) {
                path += "[" + (index.known ? index.text.substr(0, 64) : std::string()) + "]";
                auto it = m_vars.find(Key(path));
                if (it != m_vars.end() && !(base.flags & kRequest))
                    base = it->second;
            }
            base.alternatives.clear();
            // An item of a known string: one character.
            if (base.known && index.number && *index.number >= 0 && static_cast<size_t>(*index.number) < base.text.size()) {
                base = Known(std::string(1, base.text[static_cast<size_t>(*index.number)]), kBuilt);
            } else if (base.known) {
                base.known = false;
                base.text.clear();
            }
            continue;
        }
        const bool arrow = m_dialect == Dialect::Php && Is(m_at, '-') && Is(m_at + 1, '>');
        const bool colons = Is(m_at, ':') && Is(m_at + 1, ':');
        const bool dot = m_dialect != Dialect::Php && Is(m_at, '.');
        if ((arrow || colons || dot) && m_at + (dot ? 1 : 2) < m_end) {
            const size_t nameAt = m_at + (dot ? 1 : 2);
            const Token& n = m_tokens[nameAt];
            if (n.kind != TokenKind::Word && n.kind != TokenKind::Variable)
                break;
            if (!bare) {
                receiver = base;
                hasReceiver = true;
            }
            m_at = nameAt + 1;
            path += "." + n.text;
            if (!bare) {
                auto it = m_vars.find(Key(path));
                if (it != m_vars.end()) {
                    base = it->second;
                } else if (m_dialect != Dialect::Php) {
                    Value looked = Lookup(path, at);
                    if (looked.flags)
                        base = looked;
                    else
                        base.known = false;
                } else {
                    base.known = false;
                }
            }
            continue;
        }
        if (Is(m_at, '(')) {
            ++m_at;
            std::vector<Value> args = Args(')', depth);
            if (bare) {
                bare = false;
                const size_t dotAt = path.rfind('.');
                Value object;
                const Value* r = hasReceiver ? &receiver : nullptr;
                if (!r && dotAt != std::string::npos && m_dialect != Dialect::Php) {
                    object = Lookup(path.substr(0, dotAt), at);
                    r = &object;
                }
                auto held = m_vars.find(Key(path));
                const std::string lowerPath = Lower(path);
                if (m_decoderScopes.count(lowerPath) || m_functions.count(lowerPath))
                    held = m_vars.end();   // VB sets a function's result by its name: still the function
                if (held != m_vars.end() && m_dialect != Dialect::Php) {
                    if (held->second.known && held->second.text.size() < 64) {
                        // A function kept in a variable or object: obj.E(x) with E = eval.
                        const Value callee = held->second;
                        base = Call(Lower(callee.text), nullptr, args, true, from, &callee);
                    } else {
                        base = held->second;   // VB reads an array item with brackets: a(i)
                    }
                } else {
                    base = Call(Lower(path), r, args, false, from, nullptr);
                }
            } else if (!path.empty() && path.find('.') != std::string::npos) {
                base = Call(Lower(path), hasReceiver ? &receiver : nullptr, args, false, from, nullptr);
            } else {
                Value callee = base;
                base = Call(callee.known ? Lower(callee.text) : std::string(), nullptr, args, true, from, &callee);
            }
            path.clear();
            hasReceiver = false;
            continue;
        }
        // Assignment to what was read: "x = ...", "x .= ...".
        if (m_dialect != Dialect::Vb && !path.empty() && m_at < m_end && m_tokens[m_at].kind == TokenKind::Punct) {
            const char c = m_tokens[m_at].text[0];
            const bool plain = c == '=' && !Is(m_at + 1, '=') && !Is(m_at + 1, '>');
            const bool compound = (c == '.' || c == '+' || c == '|' || c == '^' || c == '&' || c == '-') && Is(m_at + 1, '=') &&
                                  !Is(m_at + 2, '=') && (m_dialect == Dialect::Php || c != '.');
            if (plain || compound) {
                m_at += plain ? 1 : 2;
                Value value = Expr(depth + 1);
                const std::string lower = Lower(LastPart(path));
                if (m_language == ScriptLanguage::AspNet && (lower == "arguments" || lower == "filename")) {
                    if (value.flags & (kRequest | kControl))
                        Sink(RuleId::NetRequestToProcess, value, at);
                    ParamSink(value, kExecSink);
                }
                Assign(path, value, compound && (c == '.' || c == '+'), at);
                return value;
            }
        }
        break;
    }
    resolve();
    return base;
}

Value Analysis::Call(const std::string& name, const Value* receiver, std::vector<Value>& args, bool dynamic, size_t at,
                     const Value* callee) {
    auto arg = [&](size_t i) -> const Value& {
        static const Value none;
        return i < args.size() ? args[i] : none;
    };
    Value all;
    for (const Value& a : args)
        Merge(all, a);
    // A method of a marked value (text, bytes) gives a marked value: Request["x"].ToUpper().
    if (receiver && (receiver->flags & (kRequest | kControl | kDecoded | kRemote)))
        Merge(all, *receiver);
    all.known = false;
    all.flags &= kTaint | kBuilt | kUnset | kViaCall;
    const std::string last = LastPart(name);
    const bool php = m_dialect == Dialect::Php;


    if (php && dynamic) {
        if (callee && (callee->flags & kRequest) && !(callee->flags & kViaCall)) {
            Sink(RuleId::PhpRequestToFunctionName, *callee, at);
            return all;
        }
        if (callee && callee->known && (IsPhpCodeSink(name) || IsPhpExecSink(name) || CallbackArg(name) >= 0 ||
                                        name == "preg_replace")) {
            Sink(RuleId::PhpRuntimeSinkName, Named(*callee, at), at);
            return all;
        }
        if (callee && !callee->known) {
            if (!m_dynamicCode) {
                m_dynamicCode = true;
                m_dynamicOffset = at < m_end ? m_tokens[at].offset : 0;
                m_dynamicLine = at < m_end ? m_tokens[at].line : 0;
            }
        }
        if (!callee || !callee->known)
            return all;
        for (const std::string& other : callee->alternatives) {
            const std::string lower = Lower(other);
            if (IsPhpCodeSink(lower) || IsPhpExecSink(lower)) {
                Sink(RuleId::PhpRuntimeSinkName, Named(Known(other), at), at);
                return all;
            }
            CheckUserCall(lower, args, at);
        }
    }

    // Character codes and decoders of known text.
    if (In(last, {"chr", "chrw", "chrb", "fromcharcode", "mb_chr"})) {
        std::string text;
        bool known = !args.empty();
        for (const Value& a : args) {
            if (!a.number || *a.number < 0) {
                known = false;
                break;
            }
            const long long n = *a.number;
            if (n < 0x80 || last == "chr" || last == "chrb") {
                text.push_back(static_cast<char>(n & 0xFF));
            } else if (n < 0x800) {
                text.push_back(static_cast<char>(0xC0 | (n >> 6)));
                text.push_back(static_cast<char>(0x80 | (n & 0x3F)));
            } else {
                text.push_back(static_cast<char>(0xE0 | ((n >> 12) & 0x0F)));
                text.push_back(static_cast<char>(0x80 | ((n >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (n & 0x3F)));
            }
        }
        Value v = known ? Known(text, kBuilt) : all;
        v.flags |= kBuilt | (all.flags & kTaint);
        if (!m_scopes.empty() && m_decoderScopes.size() < kMaxFunctions)
            m_decoderScopes.insert(m_scopes.back().function);
        return v;
    }
    if (php || m_dialect == Dialect::C || m_dialect == Dialect::Vb) {
        // strtr with three arguments maps characters: a custom alphabet.
        const bool decoder = IsPhpDecoder(last) || last == "frombase64string" || last == "unescape" ||
                             (php && last == "strtr" && args.size() == 3) ||
                             (m_dialect == Dialect::Vb && In(last, {"strreverse"}));
        if (decoder) {
            m_decoder = true;
            Value v = all;
            v.flags |= kDecoded | kBuilt;
            const Value& a = arg(0);
            if (php && last == "pack" && a.known && (a.text.rfind("c", 0) == 0 || a.text.rfind("C", 0) == 0)) {
                std::string text;
                bool all = true;
                for (size_t k = 1; k < args.size(); ++k) {
                    if (!args[k].number) {
                        all = false;
                        break;
                    }
                    text.push_back(static_cast<char>(*args[k].number & 0xFF));
                }
                if (all) {
                    v.text = text;
                    v.known = true;
                }
            } else if (a.known && args.size() <= 3) {
                if (last == "base64_decode" || last == "frombase64string")
                    v.text = Base64Decode(a.text), v.known = true;
                else if (last == "str_rot13")
                    v.text = Rot13(a.text), v.known = true;
                else if (last == "strrev" || last == "strreverse")
                    v.text = std::string(a.text.rbegin(), a.text.rend()), v.known = true;
                else if (last == "hex2bin")
                    v.text = HexDecode(a.text), v.known = true;
                else if (last == "pack" && Lower(a.text).rfind("h", 0) == 0 && arg(1).known)
                    v.text = HexDecode(arg(1).text), v.known = true;
                else if (last == "strtr" && args.size() == 3 && arg(1).known && arg(2).known) {
                    std::string out = a.text;
                    const std::string& from = arg(1).text;
                    const std::string& to = arg(2).text;
                    for (char& ch : out) {
                        const size_t p = from.find(ch);
                        if (p != std::string::npos && p < to.size())
                            ch = to[p];
                    }
                    v.text = out;
                    v.known = true;
                }
            }
            if (!m_scopes.empty() && m_decoderScopes.size() < kMaxFunctions)
                m_decoderScopes.insert(m_scopes.back().function);
            return v;
        }
    }
    // Text functions of known text, for names put together at run time.
    if (In(last, {"strtolower", "strtoupper", "lcase", "ucase", "tolower", "toupper", "trim", "ltrim", "rtrim",
                  "ucfirst", "urldecode", "rawurldecode", "str_replace", "replace", "substr", "mid", "left", "right",
                  "stripslashes", "implode", "join", "sprintf", "str_ireplace"})) {
        Value v = all;
        const Value& a = arg(0);
        if (a.known) {
            v.known = true;
            if (In(last, {"strtolower", "lcase", "tolower"}))
                v.text = Lower(a.text);
            else if (In(last, {"strtoupper", "ucase", "toupper"})) {
                v.text = a.text;
                for (char& ch : v.text)
                    if (ch >= 'a' && ch <= 'z')
                        ch = static_cast<char>(ch - 32);
            } else if (In(last, {"trim", "ltrim", "rtrim", "stripslashes"}) && args.size() == 1) {
                const size_t b = a.text.find_first_not_of(" \t\r\n");
                const size_t e = a.text.find_last_not_of(" \t\r\n");
                v.text = b == std::string::npos ? std::string() : a.text.substr(b, e - b + 1);
            } else if (last == "ucfirst") {
                v.text = a.text;
            } else if (last == "urldecode" || last == "rawurldecode") {
                v.text = UrlDecode(a.text);
            } else if ((last == "str_replace" || last == "str_ireplace") && arg(1).known && arg(2).known && !a.text.empty()) {
                std::string s = arg(2).text;
                std::string out;
                size_t p = 0;
                for (size_t f; (f = s.find(a.text, p)) != std::string::npos; p = f + a.text.size())
                    out += s.substr(p, f - p) + arg(1).text;
                out += s.substr(p);
                v.text = out.size() <= kMaxTokenText ? out : std::string();
            } else if (last == "replace" && arg(1).known && arg(2).known && !arg(1).text.empty()) {
                std::string s = a.text;
                std::string out;
                size_t p = 0;
                for (size_t f; (f = s.find(arg(1).text, p)) != std::string::npos; p = f + arg(1).text.size())
                    out += s.substr(p, f - p) + arg(2).text;
                out += s.substr(p);
                v.text = out.size() <= kMaxTokenText ? out : std::string();
            } else if ((last == "substr" || last == "mid") && arg(1).number) {
                long long from = *arg(1).number - (last == "mid" ? 1 : 0);
                long long len = arg(2).number ? *arg(2).number : static_cast<long long>(a.text.size());
                if (from < 0)
                    from = std::max<long long>(0, static_cast<long long>(a.text.size()) + from);
                if (from <= static_cast<long long>(a.text.size()) && len >= 0)
                    v.text = a.text.substr(static_cast<size_t>(from), static_cast<size_t>(len));
                else
                    v.known = false;
            } else {
                v.known = false;
            }
            if (v.known)
                v.flags |= kBuilt;
        }
        return v;
    }
    // Variables that functions fill through a reference.
    if (php) {
        int out = -1;
        if (In(last, {"preg_match", "preg_match_all", "str_replace", "str_ireplace"}))
            out = last[0] == 'p' ? 2 : 3;
        else if (In(last, {"exec", "parse_str", "getimagesize", "settype", "openssl_public_encrypt"}))
            out = 1;
        else if (In(last, {"fsockopen", "proc_open", "similar_text", "stream_socket_client"}))
            out = 2;
        if (out >= 0) {
            for (size_t k = static_cast<size_t>(out); k < args.size(); ++k)
                if (!args[k].unset.empty())
                    MarkAssigned(args[k].unset);
        }
    }
    // A value checked against a pattern or a list first is a choice among allowed ones.
    if (In(last, {"preg_match", "in_array", "array_key_exists", "realpath", "basename", "is_file", "file_exists",
                  "is_writable", "is_readable", "strpos"})) {
        for (const Value& a : args)
            if (!a.origin.empty() && m_validated.size() < 256)
                m_validated.insert(a.origin);
    }
    if (IsCleaning(last) || IsCleaning(name))
        return {};

    if (php) {
        const std::string& n = name;
        if (n == "create_function" && arg(0).known && arg(1).known && RunsParameter(arg(0).text, arg(1).text)) {
            Sink(RuleId::PhpRuntimeSinkName, Named(arg(1), at), at);
            return {};
        }
        if (n == "eval" || n == "assert" || n == "create_function") {
            Value code;
            if (n == "create_function")
                code = all;
            else
                code = arg(0);
            UnsetSink(RuleId::PhpRequestGlobalToSink, code, at, true);
            if (n != "create_function")
                NestedSink(code, true, at);
            if (code.flags & kRemote)
                Sink(RuleId::PhpSocketShell, code, at);
            if (code.flags & (kRequest | kControl))
                Sink(dynamic ? RuleId::PhpRuntimeSinkName : RuleId::PhpRequestToEval, code, at);
            else if (code.flags & kDecoded)
                Sink(dynamic ? RuleId::PhpRuntimeSinkName : RuleId::PhpDecodedToEval, code, at);
            else if (dynamic)
                Sink(RuleId::PhpRuntimeSinkName, code, at);
            ParamSink(code, kCodeSink);
            if (!code.known && !m_dynamicCode && (n != "assert" || (code.flags & kBuilt))) {
                m_dynamicCode = true;
                m_dynamicOffset = at < m_end ? m_tokens[at].offset : 0;
                m_dynamicLine = at < m_end ? m_tokens[at].line : 0;
            }
            return {};
        }
        if (n == "preg_replace" || n == "mb_ereg_replace" || n == "preg_filter") {
            const Value& pattern = arg(0);
            bool e = false;
            if (pattern.known && !pattern.text.empty()) {
                char open = pattern.text[0];
                const char close = open == '(' ? ')' : open == '{' ? '}' : open == '[' ? ']' : open == '<' ? '>' : open;
                const size_t end = pattern.text.rfind(close);
                if (end != std::string::npos && end > 0)
                    e = pattern.text.find('e', end + 1) != std::string::npos;
                if (n == "mb_ereg_replace")
                    e = arg(3).known && arg(3).text.find('e') != std::string::npos;
            }
            if (e) {
                Value code = arg(1);
                Merge(code, arg(2));
                if (code.flags & (kRequest | kControl))
                    Sink(RuleId::PhpRequestToEval, code, at);
                else if (code.flags & kDecoded)
                    Sink(RuleId::PhpDecodedToEval, code, at);
                else if (pattern.flags & kBuilt)
                    Sink(RuleId::PhpRuntimeSinkName, pattern, at);
                ParamSink(code, kCodeSink);
            }
            return all;
        }
        if (IsPhpExecSink(n)) {
            if (n == "proc_open" || n == "popen" || n == "pcntl_exec")
                m_process = true;
            Value command = arg(0);
            if (n == "proc_open")
                command.flags |= arg(1).flags & kSocket;   // the socket as the process's streams
            if (command.flags & (kRemote | kSocket)) {
                Sink(RuleId::PhpSocketShell, command, at);
                return all;
            }
            UnsetSink(RuleId::PhpRequestGlobalToSink, command, at, false);
            if (command.flags & (kRequest | kControl))
                Sink(dynamic ? RuleId::PhpRuntimeSinkName : RuleId::PhpRequestToExec, command, at);
            else if (dynamic)
                Sink(RuleId::PhpRuntimeSinkName, command, at);
            ParamSink(command, kExecSink);
            return all;
        }
        const int cb = CallbackArg(n);
        if (cb >= 0 && !args.empty()) {
            const Value& callback = arg(cb == 100 ? args.size() - 1 : static_cast<size_t>(cb));
            // array($object, $_GET['m']) picks a method of one object: how RPC servers dispatch.
            if ((callback.flags & kRequest) && !(callback.flags & (kList | kViaCall)))
                Sink(RuleId::PhpRequestToFunctionName, callback, at);
            else if (callback.known && (IsPhpCodeSink(Lower(callback.text)) || IsPhpExecSink(Lower(callback.text))))
                Sink(RuleId::PhpCallbackSink, Named(callback, at), at);
            return all;
        }
        if (n == "new reflectionfunction" && (arg(0).flags & kRequest)) {
            Sink(RuleId::PhpRequestToFunctionName, arg(0), at);
            return all;
        }
        if (In(n, {"getallheaders", "apache_request_headers"}) ||
            (n == "getenv" && arg(0).known && IsVisitorServerKey(arg(0).text)))
            return Source(n, at, kRequest);
        if (In(n, {"file_get_contents", "fopen", "file", "readfile"}) && arg(0).known &&
            Lower(arg(0).text).rfind("php://input", 0) == 0)
            return Source(n, at, kRequest);
        if (In(n, {"extract", "parse_str", "mb_parse_str"}) && !(arg(0).flags & kRequest))
            m_extractedAny = true;
        if (In(n, {"extract", "import_request_variables"}) && ((arg(0).flags & kRequest) || n == "import_request_variables"))
            m_extractedRequest = true;
        if (In(n, {"extract", "import_request_variables", "parse_str", "mb_parse_str"}) &&
            ((arg(0).flags & kRequest) || n == "import_request_variables")) {
            if (args.size() < 2 || n == "extract")
                m_extracted = true;
            return {};
        }
        if (In(n, {"fsockopen", "pfsockopen", "socket_create", "stream_socket_client", "stream_socket_server",
                   "socket_connect", "socket_bind", "socket_listen", "socket_accept", "stream_socket_accept"})) {
            if (!m_socket) {
                m_socket = true;
                m_socketOffset = at < m_end ? m_tokens[at].offset : 0;
                m_socketLine = at < m_end ? m_tokens[at].line : 0;
            }
            Value v = Source(n, at, kSocket);
            return v;
        }
        // What a socket brings in is the remote side's: run, it makes a remote shell.
        if (In(n, {"fgets", "fread", "socket_read", "socket_recv", "stream_get_line", "fgetc", "stream_get_contents"}) &&
            (arg(0).flags & kSocket)) {
            Value v = arg(0);
            v.flags = kRemote;
            KeepChain(v.chain, StepAt(at));
            return v;
        }
        // A page written out: judged as the page it makes. A script decoded and written out: a dropper.
        if (In(n, {"fwrite", "fputs", "file_put_contents", "gzwrite"})) {
            NestedSink(arg(1), false, at);
            const Value& data = arg(1);
            if ((data.flags & kDecoded) && data.known &&
                (data.text.rfind("#!", 0) == 0 || data.text.find("<?php") != std::string::npos ||
                 data.text.find("<%") != std::string::npos))
                Sink(RuleId::PhpDecodedScriptWritten, data, at);
        }
        // A file the visitor names, filled with what the visitor sends: a file manager's editor.
        if ((n == "file_put_contents" || n == "copy" || n == "move_uploaded_file") && (arg(0).flags & kRequest) &&
            !m_validated.count(arg(0).origin) &&
            (arg(1).flags & kRequest) && (arg(n == "file_put_contents" ? 0 : 1).flags & kLead) && n != "move_uploaded_file") {
            Value both = arg(1);
            Merge(both, arg(0));
            Sink(RuleId::PhpRequestToFile, both, at);
        }
        // An upload kept under the name the visitor gives, or as a script of a fixed name.
        if (n == "move_uploaded_file" && args.size() >= 2) {
            const Value& to = arg(1);
            if (((to.flags & kRequest) && (to.flags & kLead) && !(to.flags & kViaCall) && !m_validated.count(to.origin)) ||
                (to.known && IsScriptName(to.text)))
                Sink(RuleId::PhpUploadPlanted, to.known ? Named(to, at) : to, at);
        }
        // A file the visitor names opened for writing, and the visitor's text written to a file.
        if (n == "fopen" && (arg(0).flags & kRequest) && (arg(0).flags & kLead) && !(arg(0).flags & kViaCall) &&
            !m_validated.count(arg(0).origin) && arg(1).known && arg(1).text.find_first_of("wax") != std::string::npos &&
            !m_requestOpened) {
            m_requestOpened = true;
            m_requestOpenedAt = {RuleId::PhpRequestToFile, at < m_end ? m_tokens[at].offset : 0, arg(0).chain};
            KeepChain(m_requestOpenedAt.chain, StepAt(at));
        }
        if (In(n, {"fwrite", "fputs"}) && m_requestOpened && (arg(1).flags & kRequest) && !(arg(1).flags & kViaCall)) {
            Value data = arg(1);
            std::vector<DetectorStep> chain = m_requestOpenedAt.chain;
            for (const DetectorStep& step : data.chain)
                KeepChain(chain, step);
            KeepChain(chain, StepAt(at));
            Report(RuleId::PhpRequestToFile, at, std::move(chain));
        }
        CheckUserCall(n, args, at);
        Value v = all;
        // What an unknown function makes of request data is not the data itself.
        if (v.flags & kRequest)
            v.flags |= kViaCall;
        v.flags &= ~kUnset;
        v.unset.clear();
        if (m_decoderScopes.count(n))
            v.flags |= kDecoded;
        return v;
    }

    // Classic ASP and ASP.NET.
    const bool net = m_language == ScriptLanguage::AspNet;
    // Request("x"), Request.Form("x"), Request.Headers.Get("x"): what the visitor sent.
    if (HasPart(name, "request") && name.rfind("new ", 0) != 0)
        return Source(name, at, kRequest);
    if (In(last, {"execute", "executeglobal", "eval", "addcode", "executestatement"}) &&
        (name == last || name.rfind("window.", 0) != 0)) {
        const Value& code = arg(0);
        if (dynamic && callee)
            Sink(RuleId::AspEvalAlias, Named(*callee, at), at);
        if (code.flags & (kRequest | kControl | kRemote))
            Sink(net ? RuleId::NetRequestToEval : RuleId::AspRequestToExecute, code, at);
        else if ((code.flags & kDecoded) || (code.known && (code.flags & kBuilt)))
            Sink(RuleId::AspDecodedToExecute, code, at);
        ParamSink(code, kCodeSink);
        if (!code.known && !m_dynamicCode) {
            m_dynamicCode = true;
            m_dynamicOffset = at < m_end ? m_tokens[at].offset : 0;
        }
        return {};
    }
    if (In(last, {"createobject", "getobject", "new activexobject"}) || name == "new activexobject") {
        const Value& cls = arg(0);
        Value v;
        if (cls.known) {
            const std::string lower = Lower(cls.text);
            const bool shell = lower.find("wscript.shell") != std::string::npos || lower.find("shell.application") != std::string::npos;
            const bool risky = shell || lower.find("scripting.filesystemobject") != std::string::npos ||
                               lower.find("adodb.stream") != std::string::npos || lower.find("wscript.network") != std::string::npos;
            if (risky && (cls.flags & kBuilt) && lower.find('.') != std::string::npos)
                Sink(RuleId::AspRuntimeObjectName, cls, at);
            if (shell)
                v.flags |= kShellObject;
            if (lower.find("winsock") != std::string::npos || lower.find("socket") != std::string::npos) {
                m_socket = true;
                m_socketOffset = at < m_end ? m_tokens[at].offset : 0;
            }
        }
        return v;
    }
    if (In(last, {"createtextfile", "savetofile", "opentextfile", "copyfile", "movefile", "writealltext",
                  "writeallbytes", "saveas"}) &&
        (arg(last == "savetofile" || last == "copyfile" || last == "movefile" ? args.size() - (args.empty() ? 0 : 1) : 0).flags &
         kLead) &&
        (all.flags & (kRequest | kControl))) {
        Sink(net ? RuleId::NetRequestToFile : RuleId::AspRequestToFile, all, at);
        return all;
    }
    if (receiver && (receiver->flags & kShellObject) && In(last, {"run", "exec", "shellexecute"})) {
        m_process = true;
        Value command = arg(0);
        if (last == "shellexecute")
            Merge(command, arg(1));
        if (command.flags & (kRequest | kControl))
            Sink(net ? RuleId::NetRequestToProcess : RuleId::AspRequestToShell, command, at);
        ParamSink(command, kExecSink);
        return all;
    }
    if (net || m_dialect == Dialect::C) {
        const bool start = (last == "start" && (HasPart(name, "process") || (receiver && (receiver->flags & kProcessInfo)))) ||
                           name == "new processstartinfo" || name == "new system.diagnostics.processstartinfo";
        if (start) {
            m_process = true;
            m_started = true;
            if (all.flags & (kRequest | kControl))
                Sink(RuleId::NetRequestToProcess, all, at);
            else if ((arg(0).flags & kShellText) && args.size() > 1 && !arg(1).known)
                Sink(RuleId::NetShellProcess, arg(1), at);
            ParamSink(all, kExecSink);
            Value v = all;
            v.flags |= kProcessInfo;
            return v;
        }
        if (name == "new process" || name == "new system.diagnostics.process") {
            Value v;
            v.flags |= kProcessInfo;
            return v;
        }
        if (last == "load" && HasPart(name, "assembly") && (all.flags & (kRequest | kDecoded))) {
            Sink(RuleId::NetRequestToAssembly, all, at);
            return all;
        }
        // A connection to where the visitor says: a tunnel.
        if ((In(name, {"new ipendpoint", "new tcpclient", "new system.net.ipendpoint", "new system.net.sockets.tcpclient"}) ||
             In(last, {"connect", "beginconnect"})) && (all.flags & (kRequest | kControl))) {
            Sink(RuleId::NetSocketShell, all, at);
            return all;
        }
        if (In(name, {"new tcpclient", "new tcplistener", "new socket", "new system.net.sockets.tcpclient",
                      "new system.net.sockets.socket", "new system.net.sockets.tcplistener"})) {
            m_socket = true;
            m_socketOffset = at < m_end ? m_tokens[at].offset : 0;
            return all;
        }
    }
    CheckUserCall(last, args, at);
    Value v = all;
    if (m_decoderScopes.count(last))
        v.flags |= kDecoded;
    return v;
}

void Analysis::Finish() {
    for (auto& p : m_pending) {
        if (!p.tokens.empty()) {
            Run(p);
        }
    }
    // Parameters passed from function to function, whatever order the functions came in.
    for (int round = 0; round < 8; ++round) {
        bool changed = false;
        for (const Edge& e : m_edges) {
            auto callee = m_functions.find(e.callee);
            if (callee == m_functions.end() || e.arg >= callee->second.sinks.size() ||
                callee->second.sinks[e.arg] == kNoSink)
                continue;
            if (m_functions.size() >= kMaxFunctions && !m_functions.count(e.caller))
                continue;
            Function& caller = m_functions[e.caller];
            if (caller.sinks.size() <= e.param)
                caller.sinks.resize(e.param + 1, kNoSink);
            if (caller.sinks[e.param] == kNoSink) {
                caller.sinks[e.param] = callee->second.sinks[e.arg];
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (const auto& [name, later] : m_laterCalls) {
        auto it = m_functions.find(name);
        if (it == m_functions.end())
            continue;
        for (size_t i = 0; i < it->second.sinks.size(); ++i) {
            if ((later.first & (1u << i)) && it->second.sinks[i] != kNoSink && !m_finding) {
                Finding f = later.second;
                f.rule = UserSinkRule(it->second.sinks[i]);
                m_finding = f;
            }
        }
    }
    if ((!m_includes && !m_extractedAny) || m_extractedRequest) {
        for (auto& [name, finding] : m_unsetSinks) {
            if (!m_finding && !m_assigned.count(name))
                m_finding = finding;
        }
    }
    if (m_finding)
        return;
    if (m_blob && m_decoder && m_dynamicCode) {
        Finding f;
        f.rule = m_language == ScriptLanguage::Php ? RuleId::PhpEncodedLoader : RuleId::AspDecodedToExecute;
        f.offset = m_blobOffset;
        f.chain.push_back({m_blobLine, "a long encoded literal"});
        f.chain.push_back({m_dynamicLine, "code run from a computed value"});
        m_finding = f;
        return;
    }
    // PHP mailers and monitors open sockets and start programs; only a shell's name gives a shell away.
    if (m_socket && (m_shellText || (m_process && m_language != ScriptLanguage::Php))) {
        Finding f;
        f.rule = m_language == ScriptLanguage::Php ? RuleId::PhpSocketShell
                 : m_language == ScriptLanguage::AspNet ? RuleId::NetSocketShell : RuleId::AspSocketShell;
        f.offset = m_socketOffset;
        f.chain.push_back({m_socketLine, "a socket opened"});
        m_finding = f;
    }
}

} // namespace policy::detector
