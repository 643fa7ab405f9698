#include "AnalysisParts.h"
#include "NameLists.h"

#include "Fold.h"
#include "PhpLexer.h"
#include "RemoteAdmin.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace policy::detector {

using namespace analysis;

Analysis::Analysis() : m_admin(new RemoteAdmin) {}

Analysis::~Analysis() = default;

// Where the variable's own name ends: its first '.' or '[' (npos for none). Asked at every assignment
// and at every read of a name not set: its bytes eight at a time.
[[gnu::always_inline]] static inline size_t NameEnd(std::string_view key) {
    const char* p = key.data();
    const size_t n = key.size();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const auto load = [](const char* at, size_t size) {
        uint64_t w = 0;
        std::memcpy(&w, at, size);
        return w;
    };
    // The high bit of each byte that is '.' or '[' set: true up to the first, which is the lowest.
    const auto stops = [](uint64_t w) {
        const auto zeroBytes = [](uint64_t x) { return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull; };
        return zeroBytes(w ^ 0x2E2E2E2E2E2E2E2Eull) | zeroBytes(w ^ 0x5B5B5B5B5B5B5B5Bull);
    };
    const auto first = [](uint64_t marks) { return static_cast<size_t>(__builtin_ctzll(marks)) / 8; };
    if (n >= 8) {
        for (size_t from = 0; from + 8 < n; from += 8)
            if (const uint64_t marks = stops(load(p + from, 8)))
                return from + first(marks);
        const uint64_t marks = stops(load(p + n - 8, 8));   // the last eight, overlapping bytes without one
        return marks ? n - 8 + first(marks) : std::string::npos;
    }
    if (n >= 4) {   // the first four and the last four
        const uint64_t marks = stops(load(p, 4) | load(p + n - 4, 4) << 32);
        if (!marks)
            return std::string::npos;
        const size_t at = first(marks);
        return at < 4 ? at : n - 8 + at;
    }
#endif
    for (size_t i = 0; i < n; ++i)
        if (p[i] == '.' || p[i] == '[')
            return i;
    return std::string::npos;
}

// PHP's own variables, never unset: $this, $GLOBALS and the like (a look at the length first, as most
// names read that nothing set are none of them).
static bool IsBuiltInVariable(std::string_view key) {
    switch (key.size()) {
    case 5:
        return key == "$this" || key == "$argv" || key == "$argc";
    case 8:
        return key == "$GLOBALS";
    case 13:
        return key == "$php_errormsg";
    case 21:
        return key == "$http_response_header";
    default:
        return false;
    }
}

void Analysis::Reset(ScriptLanguage language) {
    m_admin->Reset();
    m_language = language;
    m_dialect = language == ScriptLanguage::Php ? Dialect::Php : language == ScriptLanguage::AspNet ? Dialect::C : Dialect::Vb;
    for (auto& p : m_pending) {
        p.tokens.clear();
    }
    m_tokens.clear();
    m_end = 0;
    m_vars.clear();
    m_functions.clear();
    m_laterCalls.clear();
    m_edges.clear();
    m_decoderScopes.clear();
    m_constants.clear();
    m_class.clear();
    m_classDepth = 0;
    m_functionAliases.clear();
    m_propertyDefaults.clear();
    m_appendedKnown = false;
    m_startInfoDepth = 0;
    m_withStartInfo = false;
    m_sinkNames.clear();
    m_requestReturns.clear();
    m_laterCallees.clear();
    // The names kept for calls stay for the next files, which mostly call the same functions, unless many.
    if (m_callNames.size() > 2048)
        m_callNames.clear();
    m_closureCalled.reset();
    m_pageWriter.clear();
    m_pageFunctions.clear();
    m_assigned.clear();
    m_fetcherScopes.clear();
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
    m_blob = m_decoder = m_dynamicCode = m_socket = m_process = m_shellText = m_started = m_requestOpened = m_pageOpened = m_nativeMemory = false;
    m_program = false;
    m_botCheck = false;
    m_ipSearchAt = 0;
    m_ipSearchLine = 0;
    m_searchEngine = false;
    m_fetchedShown.reset();
    m_laterShown.clear();
    m_scriptUrls.clear();
    m_startInfo.clear();
    m_visitorFile = false;
    m_laterDecoded.clear();
    m_namedSinks.clear();
    m_laterLookups.clear();
    m_default.clear();
    m_defaultLeft = 0;
    m_vbIf = 0;
    m_magicSink.reset();
    m_unserialized.reset();
    m_xsltScript = m_xsltShell = false;
    m_xsltCode.clear();
    m_registryRoots = 0;
    m_subKeysListed = false;
    m_finding.reset();
    m_weakFinding.reset();
}

// The code of an XSLT stylesheet's msxsl:script element, as an ASP.NET page of the script's language
// (JScript, C#, VB); nothing when the element is not there whole.
static std::string XsltScriptPage(const std::string& stylesheet) {
    // Offsets found in the lowered copy are used on the original text, so Lower has to keep the
    // length.
    const std::string lower = Lower(stylesheet);
    const size_t open = lower.find("<msxsl:script");
    const size_t body = open == std::string::npos ? open : lower.find('>', open);
    const size_t close = body == std::string::npos ? body : lower.find("</msxsl:script", body);
    if (close == std::string::npos)
        return std::string();
    const std::string head = lower.substr(open, body - open);
    // The language is sought in the opening tag alone, and JScript is the fallback when the tag
    // names neither C# nor VB.
    const char* language = head.find("c#") != std::string::npos || head.find("csharp") != std::string::npos ? "C#"
                           : head.find("vb") != std::string::npos                                           ? "VB"
                                                                                                             : "JScript";
    std::string code = stylesheet.substr(body + 1, close - body - 1);
    // The assembly and namespace declarations are markup, and CDATA only wraps the code.
    for (const char* tag : {"<msxsl:assembly", "<msxsl:using"}) {
        // Lowered anew in each round, since the erase shifts the offsets. A tag without '>' takes
        // the rest of the code with it, which also ends the loop.
        for (size_t at; (at = Lower(code).find(tag)) != std::string::npos;) {
            const size_t end = code.find('>', at);
            code.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
    }
    for (const char* wrap : {"<![CDATA[", "]]>"})
        for (size_t at; (at = code.find(wrap)) != std::string::npos;)
            code.erase(at, std::strlen(wrap));
    return std::string("<%@ Page Language=\"") + language + "\" %><script runat=\"server\">" + code + "</script>";
}

// The token is this one character (text == "c" without building a string).
static bool TextIs(const Token& token, char c) { return token.text.size() == 1 && token.text[0] == c; }

// Running at a token or byte limit bounds the memory one statement can take when its end is long
// in coming, as in minified code.
inline void Analysis::Keep(Statement& s, Token& token) {
    s.tokens.push_back(token);
    if (s.tokens.size() >= kMaxStatementTokens || s.tokens.bytes() >= kMaxStatementBytes)
        Run(s);
}

void Analysis::Take(Token& token) {
    // Most tokens (names, variables, numbers, operators) are only kept: a path of their own, without the
    // registers and checks the others need (the PHP lexer keeps those itself, and gives only the others).
    if (token.kind != TokenKind::String && token.kind != TokenKind::End &&
        !(token.kind == TokenKind::Punct && (TextIs(token, '{') || TextIs(token, '}')))) {
        TakePlain(token);
        return;
    }
    TakeChecked(token);
}

void Analysis::TakePlain(Token& token) { Keep(m_pending[static_cast<size_t>(m_dialect)], token); }

void Analysis::TakeChecked(Token& token) {
    if (token.kind == TokenKind::String) {
        Kept(token);
        Keep(m_pending[static_cast<size_t>(m_dialect)], token);
        return;
    }
    Statement& s = m_pending[static_cast<size_t>(m_dialect)];
    bool brace = token.kind == TokenKind::Punct && (TextIs(token, '{') || TextIs(token, '}')) && m_dialect != Dialect::Vb;
    // PHP braces inside an expression: ${'name'}, $s{0}, $o->{'name'}.
    if (brace && m_dialect == Dialect::Php) {
        if (TextIs(token, '{') && !s.tokens.empty()) {
            const Token& before = s.tokens.back();
            if ((before.kind == TokenKind::Punct && (TextIs(before, '$') || TextIs(before, '>'))) ||
                before.kind == TokenKind::Variable || (before.kind == TokenKind::Punct && TextIs(before, ']') && s.braces > 0)) {
                if (!TextIs(before, '>') || (s.tokens.size() > 1 && TextIs(s.tokens[s.tokens.size() - 2], '-'))) {
                    ++s.braces;
                    brace = false;
                }
            }
        } else if (TextIs(token, '}') && s.braces > 0) {
            --s.braces;
            brace = false;
        }
    } else if (brace && m_dialect == Dialect::C) {
        // An object literal after '=', '(', ',', ':' or "return" is part of the statement.
        if (TextIs(token, '{') && !s.tokens.empty()) {
            const Token& before = s.tokens.back();
            // An array written out: new object[] { ... }.
            bool array = false;
            if (before.kind == TokenKind::Punct && before.text == "]")
                for (size_t back = 1; back <= 8 && back <= s.tokens.size(); ++back)
                    array = array || (s.tokens[s.tokens.size() - back].kind == TokenKind::Word &&
                                      s.tokens[s.tokens.size() - back].text == "new");
            if ((before.kind == TokenKind::Punct && (before.text == "=" || before.text == "(" || before.text == "," ||
                                                     before.text == ":" || before.text == "[")) ||
                (before.kind == TokenKind::Word && before.text == "return") || array) {
                ++s.braces;
                brace = false;
            }
        } else if (TextIs(token, '}') && s.braces > 0) {
            --s.braces;
            brace = false;
        }
    }
    if (token.kind == TokenKind::End || brace) {
        m_functionHead = false;
        m_openBrace = brace && TextIs(token, '{');
        Run(s);
        m_openBrace = false;
        if (brace)
            StructureBrace(static_cast<uint8_t>(token.text[0]));
        return;
    }
    Keep(s, token);
}

void Analysis::Kept(const Token& token) {
    if (m_dialect == Dialect::Php)
        m_admin->FormText(token.text);
    // Most literals are short ones of PHP: the checks of the others apart.
    if (token.length >= 400 || (m_dialect != Dialect::Php && token.text.size() >= 12))
        LookIntoLiteral(token);
}

void Analysis::LookIntoLiteral(const Token& token) {
    if (m_dialect != Dialect::Php && token.text.size() >= 12) {
        const std::string lower = Lower(token.text.substr(0, 4096));
        if (!m_xsltScript && lower.find("msxsl:script") != std::string::npos) {
            m_xsltScript = true;
            m_xsltOffset = token.offset;
            m_xsltLine = token.line;
            m_xsltCode = XsltScriptPage(token.text.substr(0, kMaxKnownText));
        }
        m_xsltShell = m_xsltShell || lower.find("wscript.shell") != std::string::npos ||
                      lower.find("shell.application") != std::string::npos ||
                      lower.find("process.start") != std::string::npos || lower.find("processstartinfo") != std::string::npos;
    }
    if ((m_dialect != Dialect::Php || !token.command) && LooksEncoded(token.text, token.length) && !m_blob) {
        m_blob = true;
        m_blobOffset = token.offset;
        m_blobLine = token.line;
    }
    if (token.length >= 1024 && m_dialect == Dialect::Php && !m_program && HoldsProgram(token.text, token.length)) {
        m_program = true;
        m_programOffset = token.offset;
        m_programLine = token.line;
    }
}

// Keeps m_depth and closes what began at the current depth. A scope's depth of 0 means that its
// '{' has not come yet; the first '{' after a function's head fills it in, so that the matching
// '}' can pop the scope.
void Analysis::StructureBrace(uint8_t brace) {
    if (brace == '{') {
        ++m_depth;
        if (m_functionHead && !m_scopes.empty() && m_scopes.back().depth == 0)
            m_scopes.back().depth = m_depth;
        m_functionHead = false;
        return;
    }
    if (m_classDepth == m_depth && m_classDepth > 0) {
        m_class.clear();
        m_classDepth = 0;
    }
    if (m_startInfoDepth == m_depth)
        m_startInfoDepth = 0;
    if (!m_scopes.empty() && m_scopes.back().depth == m_depth) {
        if (m_scopes.back().callback)
            CallbackClosureEnds(m_scopes.back());
        m_scopes.pop_back();
    }
    // Lowered last: scopes store the depth inside their brace, so the tests above need the old
    // value. A '}' too many leaves the depth at 0.
    if (m_depth > 0)
        --m_depth;
}

// Takes the sink that the closure's parameters reached, code before exec whichever came first. If
// request data stood before the closure the finding holds at once; otherwise it waits in
// m_closureCalled for the arguments that follow.
void Analysis::CallbackClosureEnds(const Scope& closure) {
    auto it = m_functions.find(closure.function);
    if (it == m_functions.end())
        return;
    uint8_t sink = kNoSink;
    for (uint8_t s : it->second.sinks)
        if (s == kCodeSink || s == kExecSink)
            sink = sink == kCodeSink ? sink : s;
    if (sink == kNoSink)
        return;
    Finding f = closure.head;
    f.rule = UserSinkRule(sink);
    if (closure.requestBefore) {   // array_walk($_POST, function ($v) { eval($v); })
        if (!m_finding)
            m_finding = std::move(f);
        return;
    }
    m_closureCalled = std::move(f);   // array_map(function ($v) { ... }, $_POST): judged by what follows
}

// Walks the call's tokens to the argument at index and names it if it is a bare variable, with or
// without '&'. In f($p, $s, $m) index 2 gives "$m", while an argument such as $a . $b gives an
// empty string. Nested brackets raise depth, so commas inside them do not count. Outside PHP a
// single word is named as well.
std::string Analysis::ArgumentName(size_t at, size_t index) const {
    size_t q = at;
    while (q < m_end && !Is(q, '('))
        ++q;
    size_t argument = 0;
    size_t start = q + 1;
    int depth = 0;
    for (++q; q < m_end; ++q) {
        const bool close = Is(q, ')') || Is(q, ']');
        if (Is(q, '(') || Is(q, '['))
            ++depth;
        else if (close && depth > 0)
            --depth;
        else if (depth == 0 && (close || Is(q, ','))) {
            if (argument == index) {
                if (q != start + 1 && !(q == start + 2 && Is(start, '&')))
                    return std::string();
                const Token& t = m_tokens[q - 1];
                if (t.kind == TokenKind::Variable)
                    return "$" + t.text;
                return t.kind == TokenKind::Word && m_dialect != Dialect::Php ? t.text : std::string();
            }
            if (close)
                break;
            ++argument;
            start = q + 1;
        }
    }
    return std::string();
}

// An element such as $a['x'] is covered by looking up $a alone, because Assign passes the marks of
// a tainted item on to its array.
bool Analysis::HoldsRequestData(size_t from, size_t to) {
    for (size_t q = from; q < to && q < m_end; ++q) {
        if (m_tokens[q].kind != TokenKind::Variable)
            continue;
        if (IsSuperglobal(m_tokens[q].text))
            return true;
        auto held = m_vars.find("$" + m_tokens[q].text);
        if (held != m_vars.end() && (held->second.flags & kRequest))
            return true;
    }
    return false;
}

std::string Analysis::Key(std::string_view name) const {
    return m_dialect == Dialect::Vb ? Lower(name) : std::string(name);
}

DetectorStep Analysis::StepAt(size_t at) const {
    DetectorStep step;
    step.line = at < m_end ? m_tokens[at].line : (m_end ? m_tokens[m_end - 1].line : 0);
    // Written into a buffer of 97 bytes, the text made once: past 96 only the first 93 are kept.
    char text[97];
    size_t size = 0;
    const auto put = [&text, &size](std::string_view part) {
        const size_t n = std::min(part.size(), sizeof text - size);
        std::memcpy(text + size, part.data(), n);
        size += n;
    };
    for (size_t i = 0; i < m_end && size < 96; ++i) {
        const Token& t = m_tokens[i];
        switch (t.kind) {
        case TokenKind::Variable:
            put("$");
            put(t.text);
            break;
        case TokenKind::String: {
            const char q = m_dialect == Dialect::Php ? '\'' : '"';
            put(std::string_view(&q, 1));
            const size_t from = size;
            put(std::string_view(t.text).substr(0, 24));
            for (size_t k = from; k < size; ++k)
                if (static_cast<unsigned char>(text[k]) < 0x20)
                    text[k] = ' ';
            if (t.text.size() > 24)
                put("...");
            put(std::string_view(&q, 1));
            break;
        }
        default:
            // A word after a word is set apart by a blank.
            if (!t.text.empty() && IsWordByte(static_cast<uint8_t>(t.text[0])) && size > 0 &&
                IsWordByte(static_cast<uint8_t>(text[size - 1])))
                put(" ");
            put(t.text);
            break;
        }
    }
    if (size > 96)
        step.text.append(text, 93).append("...");
    else
        step.text.assign(text, size);
    return step;
}

// The first finding of its kind stays. A strong one is accepted although a weak one is held, but
// not the other way round, and a rule is weak when its family is remote-admin.
void Analysis::Report(RuleId rule, size_t at, std::vector<DetectorStep> chain) {
    // A remote-admin finding gives way to code or a command found later in the page.
    const bool weak = std::strcmp(RuleOf(rule).family, "remote-admin") == 0;
    if (m_finding || (weak && m_weakFinding))
        return;
    Finding f;
    f.rule = rule;
    f.offset = at < m_end ? m_tokens[at].offset : 0;
    f.chain = std::move(chain);
    (weak ? m_weakFinding : m_finding) = std::move(f);
}

Value Analysis::Named(const Value& value, size_t at) const {
    return policy::detector::Named(value, at < m_end ? m_tokens[at].line : 0, value.text);
}

// The value's chain tells how the data got here, and this statement is added after it.
void Analysis::Sink(RuleId rule, const Value& value, size_t at) {
    std::vector<DetectorStep> chain = value.chain;
    KeepChain(chain, StepAt(at));
    Report(rule, at, std::move(chain));
}

// Weak sinks ask for this on top of the request flag: the visitor's data must lead the value, must
// not have come through a call, and its origin must not be among the validated names.
bool Analysis::VisitorLeads(const Value& value) const {
    return (value.flags & kRequest) && (value.flags & kLead) && !(value.flags & kViaCall) && !m_validated.count(value.origin());
}

// Records that a parameter of the function being read reaches a sink, so that calls to it can be
// judged by their arguments. Bit i of value.params stands for parameter i: with params 5, sinks 0
// and 2 are set and the vector grows to three entries. Overrides settles which of two sinks is
// kept for one parameter.
void Analysis::ParamSink(const Value& value, uint8_t sink) {
    if (!(value.flags & kParam) || !value.params || m_scopes.empty() || m_functions.size() >= kMaxFunctions)
        return;
    Function& f = m_functions[m_scopes.back().function];
    for (size_t i = 0; i < kMaxParams; ++i) {
        if (!(value.params & (1u << i)))
            continue;
        if (f.sinks.size() <= i)
            f.sinks.resize(i + 1, kNoSink);
        if (Overrides(sink, f.sinks[i]))
            f.sinks[i] = sink;
    }
}

// The marks of an argument that the checks of a call to a page's function look at, besides known text.
constexpr uint32_t kUserCallMarks = kParam | kRemote | kRequestKey | kDecoded | kRequest | kControl;

void Analysis::CheckUserCall(std::string_view name, const std::vector<Value>& args, size_t at) {
    // Most arguments are neither known text nor marked: a call with none of the others is let go at once.
    const bool php = m_language == ScriptLanguage::Php;
    const size_t count = std::min(args.size(), kMaxParams);
    for (size_t i = 0; i < count; ++i)
        if ((php && args[i].known) || (args[i].flags & kUserCallMarks)) {
            CheckUserCallFrom(name, args, i, at);
            return;
        }
}

void Analysis::CheckUserCallFrom(std::string_view name, const std::vector<Value>& args, size_t first, size_t at) {
    const bool php = m_language == ScriptLanguage::Php;
    // The page's function of that name, looked up only for an argument that may reach it.
    const Function* function = nullptr;
    bool looked = false;
    const auto callee = [&]() -> const Function* {
        if (!looked) {
            looked = true;
            const auto it = m_functions.find(name);
            function = it == m_functions.end() ? nullptr : &it->second;
        }
        return function;
    };
    const std::string* kept = nullptr;   // the name, kept for the file once an edge needs it
    const size_t count = std::min(args.size(), kMaxParams);
    for (size_t i = first; i < count; ++i) {
        const Value& a = args[i];
        // sqlsec('assert') with function sqlsec($a) { $a($_POST['x']); }: judged at the end.
        if (php && a.known && a.text.size() < 32 && NamesPhpSink(a.text) && m_namedSinks.size() < 32) {
            Finding f;
            f.rule = RuleId::PhpCallbackSink;
            f.offset = at < m_end ? m_tokens[at].offset : 0;
            f.chain.push_back(StepAt(at));
            m_namedSinks.push_back({std::string(name), i, std::move(f)});
        }
        // A script's address on another server handed to a page function (judged at the end).
        if (a.known && a.text.size() >= 12 && (a.text[0] | 0x20) == 'h' && (a.text[3] | 0x20) == 'p' && php &&
            m_scriptUrls.size() < 32 && IsUrl(a.text) && IsScriptName(a.text.substr(0, a.text.find_first_of("?#")))) {
            Finding f;
            f.rule = RuleId::PhpFetchedScriptWritten;
            f.offset = at < m_end ? m_tokens[at].offset : 0;
            f.chain.push_back(StepAt(at));
            m_scriptUrls.push_back({std::string(name), i, std::move(f)});
        }
        // The rest is for an argument that carries one of these marks.
        if (!(a.flags & kUserCallMarks))
            continue;
        // A parameter passed on: the caller's parameter reaches whatever the callee's reaches.
        if ((a.flags & kParam) && !m_scopes.empty() && m_edges.size() < 1024) {
            Scope& caller = m_scopes.back();
            if (!caller.kept)
                caller.kept = KeptCallName(caller.function);
            if (!kept)
                kept = KeptCallName(name);
            for (uint32_t params = a.params & ((1u << kMaxParams) - 1); params; params &= params - 1) {
                const uint32_t p = static_cast<uint32_t>(__builtin_ctz(params));
                m_edges.push_back({*caller.kept, static_cast<uint8_t>(p), *kept, static_cast<uint8_t>(i),
                                   (a.flags & kLead) && a.params == (1u << p)});
            }
        }
        // What a socket brought in, run by a function of the page: a bot's or a back-connect's commands.
        if ((a.flags & kRemote) && m_socket && php && callee() && i < callee()->sinks.size() &&
            callee()->sinks[i] != kNoSink && callee()->sinks[i] != kLookupSink) {
            Sink(RuleId::PhpSocketShell, a, at);
            return;
        }
        // A field's name the visitor sent, called as a function by the page's function.
        if ((a.flags & kRequestKey) && !a.known && !(a.flags & (kConstHead | kViaCall)) && callee() && i < 32 &&
            (callee()->callees & (1u << i))) {
            Sink(RuleId::PhpRequestToFunctionName, a, at);
            return;
        }
        // A command decoded at run time, run by a function of the page (text a decoder folded: a sanitizing
        // strtr() of unknown text is no decoding).
        if ((a.flags & kDecoded) && a.known && !(a.flags & (kRequest | kControl)) && php && callee() &&
            i < callee()->sinks.size() && callee()->sinks[i] == kExecSink) {
            Sink(RuleId::PhpDecodedToExec, a, at);
            return;
        }
        if (!(a.flags & (kRequest | kControl)))
            continue;
        const bool led = m_dialect == Dialect::Php ? VisitorLeads(a) : VisitorPath(a);
        if (callee() && i < callee()->sinks.size() && callee()->sinks[i] != kNoSink &&
            (callee()->sinks[i] == kLookupSink ? (a.flags & kIpQuery) != 0 : !IsWeakSink(callee()->sinks[i]) || led)) {
            Sink(UserSinkRule(callee()->sinks[i]), a, at);
            return;
        }
        if ((a.flags & kIpQuery) && !callee() && m_laterLookups.size() < 16) {
            Finding f;
            f.rule = RuleId::PhpVisitorIpLookup;
            f.offset = at < m_end ? m_tokens[at].offset : 0;
            f.chain = a.chain;
            KeepChain(f.chain, StepAt(at));
            m_laterLookups.push_back({std::string(name), i, std::move(f)});
        }
        if (m_laterCalls.size() < 256) {
            auto& later = m_laterCalls[std::string(name)];
            if (led)
                later.first |= 1u << (i + kMaxParams);
            if (!(later.first & (1u << i))) {
                later.first |= 1u << i;
                if (later.second.chain.empty()) {
                    later.second.offset = at < m_end ? m_tokens[at].offset : 0;
                    later.second.chain = a.chain;
                    KeepChain(later.second.chain, StepAt(at));
                }
            }
        }
    }
}

// Turns a sink kind into the rule for the page's language. Kinds other than list, SQL, lookup and
// code end at the exec, process or shell rule.
RuleId Analysis::UserSinkRule(uint8_t sink) const {
    if (sink == kListSink)
        return m_language == ScriptLanguage::Php      ? RuleId::PhpVisitorFolderList
               : m_language == ScriptLanguage::AspNet ? RuleId::NetVisitorFolderList
                                                      : RuleId::AspVisitorFolderList;
    if (sink == kSqlSink)
        return RuleId::PhpVisitorSql;
    if (sink == kLookupSink)
        return RuleId::PhpVisitorIpLookup;
    const bool code = sink == kCodeSink;
    return m_language == ScriptLanguage::Php ? (code ? RuleId::PhpRequestToEval : RuleId::PhpRequestToExec)
           : m_language == ScriptLanguage::AspNet ? (code ? RuleId::NetRequestToEval : RuleId::NetRequestToProcess)
                                                   : (code ? RuleId::AspRequestToExecute : RuleId::AspRequestToShell);
}

// Moves m_at past the bracket group that starts there: from the '(' of (a[0]) x it comes to stand
// on x. A closing bracket without an opener is stepped over and ends the skip, and a group left
// open ends it at m_end.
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

// Root keys are bits, so one named twice counts once. The place kept is that of the first key, and
// Finish asks for at least four bits.
void Analysis::NoteRegistryRoot(const std::string& lowerPath, size_t at) {
    const uint8_t root = RegistryRoot(lowerPath);
    if (!root || (m_registryRoots & root))
        return;
    if (!m_registryRoots) {
        m_registryOffset = at < m_end ? m_tokens[at].offset : 0;
        m_registryLine = at < m_end ? m_tokens[at].line : 0;
    }
    m_registryRoots |= root;
}

Value Analysis::Source(const std::string& text, size_t at, uint32_t flags) {
    (void)text;
    Value v;
    v.flags = flags | kLead | kTail;
    KeepChain(v.chain, StepAt(at));
    return v;
}

// Reads text as PHP with an Analysis of its own and returns what that finds. Strings may hold code
// that holds code, so nesting stops at 2 levels and one Analysis starts at most 16 such runs. With
// code set the text is what eval would get, without an opening tag, so one is fed first to bring
// the lexer out of plain markup.
std::optional<Finding> Analysis::Nested(const std::string& text, bool code) {
    if (m_nesting >= 2 || m_nestedRuns >= 16 || text.size() < 8)
        return std::nullopt;
    ++m_nestedRuns;
    Position position;
    Analysis inner;
    inner.Reset(ScriptLanguage::Php);
    inner.m_nesting = m_nesting + 1;
    PhpLexer lexer(position, inner);
    lexer.WriteInto(&inner.Slots(Dialect::Php));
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

// Builds a function from the two strings, as create_function does, and asks whether one of its
// parameters reaches a code or exec sink. It draws on the same run limit as Nested.
bool Analysis::RunsParameter(const std::string& params, const std::string& body) {
    if (m_nesting >= 2 || m_nestedRuns >= 16 || params.size() > 256)
        return false;
    ++m_nestedRuns;
    Position position;
    Analysis inner;
    inner.Reset(ScriptLanguage::Php);
    inner.m_nesting = m_nesting + 1;
    PhpLexer lexer(position, inner);
    lexer.WriteInto(&inner.Slots(Dialect::Php));
    lexer.Reset();
    // The line break before the closing brace keeps a line comment at the end of body from
    // swallowing it.
    for (char c : "<?php function made_at_run_time(" + params + ") {" + body + "\n}")
        lexer.Byte(static_cast<uint8_t>(c));
    lexer.Break();
    inner.Finish();
    auto it = inner.m_functions.find("made_at_run_time");
    if (it == inner.m_functions.end())
        return false;
    for (uint8_t sink : it->second.sinks)
        if (sink == kCodeSink || sink == kExecSink)
            return true;
    return false;
}

// Judges known text that the page would run. Unless code is set the text needs an opening tag,
// since PHP prints text without one and runs none of it. The inner steps follow the outer ones and
// are marked, because their line numbers count inside that text.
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

// Runs a whole ShellDetector over text as a file of the given type. The depth counter is static
// and per thread because the detector made here is not told m_nesting, so a member could not stop
// pages that write pages.
std::optional<DetectorFinding> Analysis::JudgedPage(const std::string& type, const std::string& text) {
    // A page that writes a page that writes a page is judged two levels down, no further.
    static thread_local int depth = 0;
    if (depth >= 2 || m_nestedRuns >= 16 || text.size() < 8)
        return std::nullopt;
    ++m_nestedRuns;
    ++depth;
    ShellDetector page;
    page.Reset(LanguageOfType(type), type);
    page.Feed(text.data(), text.size());
    std::optional<DetectorFinding> inner = page.Finish();
    --depth;
    return inner;
}

// Known text is judged as a page of its own, and what is found there is reported at the statement
// that writes it. Unknown text can be judged just by where it came from, which RequestPageWritten
// does. RuleId::Count stands for no rule.
void Analysis::WrittenPage(const std::string& type, const Value& text, size_t at) {
    if (m_finding)
        return;
    if (!text.known) {
        RequestPageWritten(text, at);
        return;
    }
    const std::optional<DetectorFinding> inner = JudgedPage(type, text.text);
    const RuleId rule = inner ? RuleNamed(inner->rule) : RuleId::Count;
    if (rule == RuleId::Count)
        return;
    std::vector<DetectorStep> chain = text.chain;
    KeepChain(chain, StepAt(at));
    for (const DetectorStep& step : inner->chain)
        KeepChain(chain, DetectorStep{step.line, "(in that page) " + step.text});
    Report(rule, at, std::move(chain));
}

// A script page written with text the visitor posts, whole: an uploader that plants the page it is sent.
// (An installer writes the visitor's answers inside text of its own.)
void Analysis::RequestPageWritten(const Value& text, size_t at) {
    if (!(text.flags & (kRequest | kControl)) || !(text.flags & kLead) || (text.flags & kViaCall) || text.known)
        return;
    Sink(m_language == ScriptLanguage::Php    ? RuleId::PhpUploadPlanted
         : m_language == ScriptLanguage::AspNet ? RuleId::NetRequestToFile
                                                : RuleId::AspRequestToFile,
         text, at);
}

void Analysis::MarkAssigned(const HashedName& key) {
    if (m_assigned.size() < kMaxVariables * 2)
        m_assigned.insert(key);
}

// Holds back a finding on a PHP variable that nothing has set so far. The assignment may still
// come further down, so Finish reports it if the name is missing from m_assigned even then.
void Analysis::UnsetSink(RuleId rule, const Value& value, size_t at, bool code) {
    // Code must be the variable itself: eval('$x = "' . $y . '";') only fills in a template.
    if (m_dialect != Dialect::Php || !(value.flags & kUnset) || (code && (value.flags & kBuilt)) || value.unset().empty() ||
        m_unsetSinks.size() >= 32)
        return;
    Finding f;
    f.rule = rule;
    f.offset = at < m_end ? m_tokens[at].offset : 0;
    f.chain = value.chain;
    KeepChain(f.chain, DetectorStep{at < m_end ? m_tokens[at].line : 0, value.unset() + " is set nowhere in the file"});
    KeepChain(f.chain, StepAt(at));
    m_unsetSinks.emplace_back(value.unset(), std::move(f));
}

// var request = WebRequest.Create(url), Dim session As ...: a variable of the page named like the page's
// Request, Session or Application, read through that name.
bool Analysis::OwnVariableNamedLikeRequest(std::string_view path) {
    const size_t end = std::min(path.find('.'), path.size());
    if (end != 7 && end != 11)
        return false;
    const std::string_view first = path.substr(0, end);
    const std::string lower = Lower(first);
    if (lower != "request" && lower != "session" && lower != "application")
        return false;
    return FindVar(first) != m_vars.end();
}

Value Analysis::Lookup(std::string_view key, size_t at) {
    if (m_dialect != Dialect::Php)
        return LookupAspName(key, at);
    // Few names start as a superglobal's do ("$_", "$H"): the others are not looked up in its list.
    if (key.size() > 1 && key[0] == '$' && (key[1] == '_' || key[1] == 'H') && IsSuperglobal(key.substr(1)))
        return Source(std::string(key), at, kRequest);
    // Hashed once, for the variables and for the names assigned.
    const HashedName name(key);
    if (const auto it = m_vars.find(name); it != m_vars.end())
        return it->second;
    if (key.size() > 1 && key[0] == '$' && !IsBuiltInVariable(key) && NameEnd(key) == std::string::npos) {
        if (m_extracted)
            return Source(std::string(key), at, kRequest);
        if (!m_assigned.count(name)) {
            // Filled by register_globals, or by a file that includes this one: known at the end.
            Value v;
            v.flags = kUnset;
            v.SetUnset(std::string(key));
            return v;
        }
    }
    return {};
}

Value Analysis::LookupAspName(std::string_view key, size_t at) {
    const std::string lower = Lower(key);
    const auto source = [this, key, at](uint32_t flags) { return Source(std::string(key), at, flags); };
    if (m_language == ScriptLanguage::AspNet && In(LastPart(lower), {"physicalpath", "physicalapplicationpath"}))
        return source(kPageFolder);
    if (!OwnVariableNamedLikeRequest(key)) {
        if (HasPart(lower, "request"))
            return source(IsServerRequestPart(lower) ? kRequest | kServerSide : kRequest);
        if (HasPart(lower, "session") || HasPart(lower, "application"))
            return source(kStored);
    }
    if (m_language == ScriptLanguage::AspNet)
        NoteRegistryRoot(lower, at);
    if (m_language == ScriptLanguage::AspNet && LastPart(lower) == "text" && lower.find('.') != std::string::npos)
        return source(kControl);
    if (In(LastPart(lower), {"responsetext", "responsebody", "responsestream"}))
        return source(kRemote);
    auto it = m_vars.find(m_dialect == Dialect::Vb ? std::string_view(lower) : key);
    if (it != m_vars.end())
        return it->second;
    // A member of a marked object (file.FileName, info.DirectoryName): marked too.
    if (m_dialect == Dialect::C && key.find('.') != std::string::npos) {
        auto object = m_vars.find(Key(key.substr(0, key.find('.'))));
        if (object != m_vars.end() && (object->second.flags & (kTaint | kPageFolder))) {
            Value v = object->second;
            v.known = false;
            v.text.clear();
            v.number.reset();
            v.flags &= kTaint | kPageFolder | kLead | kServerSide;
            return v;
        }
    }
    return {};
}

void Analysis::Assign(std::string_view key, Value value, bool append, size_t at) {
    if (key.empty())
        return;
    if (value.known && key.size() > 2 && key.back() == ']' && key[key.size() - 2] == '[')
        m_appendedKnown = true;
    // Session("x") = v is kept for a later request: what is read back is the stored value.
    std::string lowered;
    if (m_dialect != Dialect::Php) {
        lowered = Lower(key);
        if (HasPart(lowered, "session") || HasPart(lowered, "application"))
            return;
    }
    // The table's key: in VB the name in lower case (the same length, its '.' and '[' where they were).
    const std::string_view k = m_dialect == Dialect::Vb ? std::string_view(lowered) : key;
    const size_t end = NameEnd(key);
    // Hashed once: the variable's key and, unless it is an item or a member, the name assigned.
    const HashedName name(k);
    const auto assignedName = [&]() { return end == std::string::npos && k.data() == key.data() ? name : HashedName(key.substr(0, end)); };
    // $cmd = stripslashes($cmd) sets nothing new: the value is still the one register_globals gave.
    // $cmd = '' clears it after use: still the visitor's where it was read before.
    // "if (!$cmd) $cmd = 'ls /';" gives a default: otherwise it is still the visitor's.
    const bool cleared = m_dialect == Dialect::Php && !append && value.known && !(value.flags & kTaint) &&
                         (value.text.empty() || key == m_default) && end == std::string::npos &&
                         !m_assigned.count(name) && !m_scopes.size();
    if (cleared) {
        value.flags |= kUnset;
        value.SetUnset(std::string(key));
    }
    if (!append && (!value.HasRareParts() || value.unset() != key))
        MarkAssigned(assignedName());
    // Found once: an append in PHP finds the variable here and changes it below.
    auto old = m_vars.end();
    if (append && m_dialect == Dialect::Php) {
        old = m_vars.find(name);
        if (old != m_vars.end() && old->second.unset() == key)
            MarkAssigned(name);   // built from the cleared value: the page's own now
    }
    if (value.known && value.text.size() > kMaxKnownText) {
        value.known = false;
        value.text.clear();
    }
    if (!value.known)
        value.text.clear();
    if (value.flags & (kRequest | kDecoded | kControl))
        KeepChain(value.chain, StepAt(at));
    // $GLOBALS = array('f' => ...) sets the globals $f, which $GLOBALS['f'] reads.
    if (k.size() == 8 && m_dialect == Dialect::Php && !append && k == "$GLOBALS") {
        for (const auto& [index, text] : value.items())
            if (m_vars.size() < kMaxVariables && !index.empty() && NameEnd("$" + index) == std::string::npos) {
                m_vars["$" + index] = Known(text, kBuilt);
                MarkAssigned("$" + index);
            }
        return;
    }
    if (!append && value.HasRareParts()) {
        std::string item;   // one buffer for every item's name, not three temporaries an item
        for (const auto& [index, text] : value.items()) {
            if (m_vars.size() >= kMaxVariables)
                break;
            item.assign(k.data(), k.size()).append(1, '[').append(index).append(1, ']');
            m_vars.insert_or_assign(item, Known(text, kBuilt));
            if (m_dialect == Dialect::C && m_vars.size() < kMaxVariables) {
                item.assign(k.data(), k.size()).append(1, '.').append(index);
                m_vars.insert_or_assign(item, Known(text, kBuilt));
            }
        }
    }
    if (value.HasRareParts())
        value.ClearItems();
    bool placed = false;
    auto it = m_vars.end();
    if (!append && m_vars.size() < kMaxVariables)
        std::tie(it, placed) = m_vars.try_emplace(name, std::move(value));   // moves only when placed
    else
        it = append && m_dialect == Dialect::Php ? old : m_vars.find(name);
    if (placed) {
    } else if (it == m_vars.end()) {
        if (m_vars.size() >= kMaxVariables)
            return;
        if (append) {
            value.known = false, value.text.clear();
            // $cmd .= ' 2>&1' keeps what $cmd was: the visitor's after extract() or register_globals.
            if (m_dialect == Dialect::Php && end == std::string::npos) {
                Value before = Lookup(k, at);
                Merge(value, before);
            }
        }
        it = m_vars.try_emplace(name, std::move(value)).first;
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
        // Set inside an If (If file = "" Then file = "c:\"): it may still hold what it held.
        // So does a path the server fills given as a default (If path = "" Then path = Request.ServerVariables(..)).
        const bool serverDefault = (value.flags & kServerSide) && !(it->second.flags & kServerSide);
        if (m_dialect == Dialect::Vb && m_vbIf > 0 && (it->second.flags & kTaint) && (!(value.flags & kTaint) || serverDefault)) {
            value.flags &= ~kServerSide;
            value.flags |= it->second.flags & (kTaint | kLead);
            value.chain = it->second.chain;
            value.SetOrigin(it->second.origin());
        }
        // A name set to one constant here and another there may be either: both are kept.
        std::vector<std::string> alternatives;
        const Value& old = it->second;
        if (value.known && old.known && old.text.size() <= 64 && value.text.size() <= 64 && old.text != value.text) {
            alternatives = old.alternatives();
            if (alternatives.size() < 8)
                alternatives.push_back(old.text);
        } else if (!value.known && value.HasRareParts() && !value.alternatives().empty()) {
            alternatives = value.alternatives();   // a ternary's constants
        }
        it->second = std::move(value);
        if (!alternatives.empty() || it->second.HasRareParts())
            it->second.SetAlternatives(std::move(alternatives));
    }
    // An array item marks the whole array too.
    const size_t bracket = end == std::string::npos || k[end] == '[' ? end : k.find('[', end + 1);
    if (bracket != std::string::npos && bracket > 0) {
        if (it->second.flags & kTaint) {
            const Value& item = it->second;   // stays in place: the table's elements do not move
            auto base = m_vars.find(k.substr(0, bracket));
            if (base == m_vars.end() && m_vars.size() < kMaxVariables)
                base = m_vars.emplace(k.substr(0, bracket), Value()).first;
            if (base != m_vars.end()) {   // never the item's own entry: merged from the item in place
                base->second.known = false;
                Merge(base->second, item);
            }
        }
    }
}

// Settles what had to wait for the whole page. Pending statements run first, then sinks spread
// along m_edges, because the checks after that read the finished sinks. Findings from traced data
// come before those from signs that merely occur together, and the first one set wins. Weak
// findings and RemoteAdmin get their turn when nothing stronger turned up.
void Analysis::Finish() {
    for (auto& p : m_pending) {
        if (!p.tokens.empty()) {
            Run(p);
        }
    }
    // Parameters passed from function to function, whatever order the functions came in.
    for (int round = 0; round < 8; ++round) {
        // If a() passes its parameter to b() and b() to c(), which runs it, the sink may reach b
        // in one round and a in the next. A round without a change ends the loop, and 8 rounds
        // bound it.
        bool changed = false;
        for (const Edge& e : m_edges) {
            auto callee = m_functions.find(e.callee);
            if (callee == m_functions.end() || e.arg >= callee->second.sinks.size() ||
                callee->second.sinks[e.arg] == kNoSink || callee->second.sinks[e.arg] == kLookupSink ||
                (IsWeakSink(callee->second.sinks[e.arg]) && !e.led))
                continue;
            if (m_functions.size() >= kMaxFunctions && !m_functions.count(e.caller))
                continue;
            Function& caller = m_functions[e.caller];
            if (caller.sinks.size() <= e.param)
                caller.sinks.resize(e.param + 1, kNoSink);
            if (Overrides(callee->second.sinks[e.arg], caller.sinks[e.param])) {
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
        // f($_GET['x'], 1) sets bit 0, so it matches a function whose parameter 0 reaches exec,
        // while a sink at parameter 1 stays quiet. A weak sink needs the led bit as well.
        for (size_t i = 0; i < it->second.sinks.size(); ++i) {
            if ((later.first & (1u << i)) && it->second.sinks[i] != kNoSink && it->second.sinks[i] != kLookupSink &&
                !m_finding && (!IsWeakSink(it->second.sinks[i]) || (later.first & (1u << (i + kMaxParams))))) {
                Finding f = later.second;
                f.rule = UserSinkRule(it->second.sinks[i]);
                // A folder listed or a query sent gives way to code or a command run by another call.
                if (!IsWeakSink(it->second.sinks[i]))
                    m_finding = f;
                else if (!m_weakFinding)
                    m_weakFinding = f;
            }
        }
    }
    for (const auto& [function, finding] : m_laterCallees)
        if (!m_finding && m_sinkNames.count(function))
            m_finding = finding;
    // A name such as 'assert' may be plain data, so the call counts if the function calls that
    // very parameter, which its callees bit tells. s.arg < 32 keeps the shift defined.
    for (const NamedSink& s : m_namedSinks) {
        auto it = m_functions.find(s.function);
        if (!m_finding && it != m_functions.end() && s.arg < 32 && (it->second.callees & (1u << s.arg)))
            m_finding = s.finding;
    }
    // Neither half is reported by itself. The place comes from m_unserialized and the rule from
    // m_magicSink, whose steps are added to the chain.
    if (m_magicSink && m_unserialized && !m_finding) {
        Finding f = *m_unserialized;
        f.rule = m_magicSink->rule;
        for (const DetectorStep& step : m_magicSink->chain)
            KeepChain(f.chain, step);
        m_finding = f;
    }
    for (const NamedSink& s : m_scriptUrls) {
        auto it = m_functions.find(s.function);
        if (!m_finding && it != m_functions.end() && s.arg < 32 && (it->second.savesFetched & (1u << s.arg)))
            m_finding = s.finding;
    }
    for (auto& [name, finding] : m_laterDecoded) {
        if (!m_finding && m_decoderScopes.count(name))
            m_finding = finding;
    }
    // An included file or an extraction could have set these names, so they count if the page has
    // neither. Extracted request data lifts that, since the visitor then chooses the names.
    if ((!m_includes && !m_extractedAny) || m_extractedRequest) {
        for (auto& [name, finding] : m_unsetSinks) {
            if (!m_finding && !m_assigned.count(name))
                m_finding = finding;
        }
    }
    for (const NamedSink& s : m_laterLookups) {
        auto it = m_functions.find(s.function);
        if (!m_weakFinding && it != m_functions.end() && s.arg < it->second.sinks.size() &&
            it->second.sinks[s.arg] == kLookupSink)
            m_weakFinding = s.finding;
    }
    if (m_finding)
        return;
    // An encoded image or a decoder is ordinary by itself; together with code run from a computed
    // value they mark a loader.
    if (m_blob && m_decoder && m_dynamicCode) {
        Finding f;
        f.rule = m_language == ScriptLanguage::Php ? RuleId::PhpEncodedLoader : RuleId::AspDecodedToExecute;
        f.offset = m_blobOffset;
        f.chain.push_back({m_blobLine, "a long encoded literal"});
        f.chain.push_back({m_dynamicLine, "code run from a computed value"});
        m_finding = f;
        return;
    }
    if (m_program) {
        m_finding = OneStep(RuleId::PhpEmbeddedProgram, m_programOffset, m_programLine, "a native program written out in a literal");
        return;
    }
    for (auto& [name, finding] : m_laterShown)
        if (!m_fetchedShown && m_fetcherScopes.count(name))
            m_fetchedShown = finding;
    if (m_botCheck && m_fetchedShown) {
        m_finding = m_fetchedShown;
        return;
    }
    if (m_xsltScript && m_xsltShell) {
        m_finding = OneStep(RuleId::AspXsltScript, m_xsltOffset, m_xsltLine, "an XSLT script element that makes a shell or starts a process");
        return;
    }
    // The script element's own code, read as a page of its language: eval(Request.Item['a'], 'unsafe').
    if (m_xsltScript && !m_xsltCode.empty()) {
        // Read as aspx because XsltScriptPage wraps the code as such a page. Lines inside that
        // made-up page mean nothing in the file, so the steps take the element's line. Findings of
        // the remote-admin family are passed over here.
        const std::optional<DetectorFinding> inner = JudgedPage("aspx", m_xsltCode);
        if (const RuleId rule = inner ? RuleNamed(inner->rule) : RuleId::Count; rule != RuleId::Count &&
                                                                               std::strcmp(RuleOf(rule).family, "remote-admin") != 0) {
            Finding f = OneStep(rule, m_xsltOffset, m_xsltLine, "an XSLT script element");
            for (const DetectorStep& step : inner->chain)
                KeepChain(f.chain, DetectorStep{m_xsltLine, "(in that script) " + step.text});
            m_finding = std::move(f);
            return;
        }
    }
    // Mailers, monitors and converters open sockets and start programs; only a shell's name gives a shell away.
    if (m_socket && m_shellText) {
        const RuleId rule = m_language == ScriptLanguage::Php      ? RuleId::PhpSocketShell
                            : m_language == ScriptLanguage::AspNet ? RuleId::NetSocketShell
                                                                   : RuleId::AspSocketShell;
        m_finding = OneStep(rule, m_socketOffset, m_socketLine, "a socket opened");
        return;
    }
    // Every root key walked: the whole registry of the server shown to whoever calls the page.
    if (!m_weakFinding && m_subKeysListed) {
        int roots = 0;
        // bits & (bits - 1) clears the lowest set bit, so the loop counts the keys: 1011 goes to
        // 1010, 1000 and 0, which gives 3, one short of the limit.
        for (uint8_t bits = m_registryRoots; bits; bits &= static_cast<uint8_t>(bits - 1))
            ++roots;
        if (roots >= 4)
            m_weakFinding = OneStep(RuleId::NetRegistryBrowser, m_registryOffset, m_registryLine, "the registry's root keys listed one by one");
    }
    // m_ipSearchAt holds the offset plus one, so that 0 can mean none and a search at offset 0
    // still counts.
    if (m_ipSearchAt && m_searchEngine && !m_weakFinding)
        m_weakFinding = OneStep(RuleId::PhpVisitorIpLookup, m_ipSearchAt - 1, m_ipSearchLine,
                                "a search for the sites on an address, sent to a search engine");
    // The returns above leave this point to pages without a strong finding. RemoteAdmin is asked
    // when there is no weak one either. JudgeGlobals rests on which names the page assigned, so it
    // is left out where an include or an extraction may have set more.
    if (m_weakFinding)
        m_finding = std::move(m_weakFinding);
    else if (m_language == ScriptLanguage::Php)
        m_finding = m_admin->Judge(m_includes);
    if (!m_finding && m_language == ScriptLanguage::Php && !m_includes && !m_extractedAny)
        m_finding = m_admin->JudgeGlobals(m_assigned);
}

} // namespace policy::detector
