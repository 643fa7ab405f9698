// Calls: what each known function does to its arguments, and the sinks the rules watch.
#include "AnalysisParts.h"
#include "ByteScan.h"
#include "NameLists.h"

#include "Fold.h"
#include "Inflate.h"
#include "PhpLexer.h"
#include "RemoteAdmin.h"

#include <algorithm>
#include <cstring>

namespace policy::detector {

using namespace analysis;

namespace {

// The visitor names the file: the path starts with request data, or its last segment is request data
// whole ("uploads/" . $name: the visitor picks the type; "uploads/" . $id . ".txt" is the page's).
bool WholeName(const Value& path) {
    return (path.flags & kLead) || ((path.flags & kTail) && (path.flags & kWholeName));
}

// Text that makes the server run CGI: an .htaccess handler for CGI or server-side includes, ExecCGI
// turned on, or a CGI script that runs its query string.
bool PlantsCgi(const std::string& text) {
    const std::string lower = Lower(text.substr(0, kMaxKnownText));
    if (lower.rfind("#!", 0) == 0 && lower.find("query_string") != std::string::npos)
        return true;
    size_t start = 0;
    while (start < lower.size()) {
        size_t end = lower.find('\n', start);
        if (end == std::string::npos)
            end = lower.size();
        const std::string_view line(lower.data() + start, end - start);
        const bool handler = line.find("addhandler") != std::string_view::npos ||
                             line.find("sethandler") != std::string_view::npos ||
                             line.find("addtype") != std::string_view::npos;
        if (handler && (line.find("cgi-script") != std::string_view::npos ||
                        line.find("x-httpd-cgi") != std::string_view::npos ||
                        line.find("server-parsed") != std::string_view::npos))
            return true;
        const size_t cgi = line.find("execcgi");
        if (cgi != std::string_view::npos && line.find("options") != std::string_view::npos && (cgi == 0 || line[cgi - 1] != '-'))
            return true;
        start = end + 1;
    }
    return false;
}

// The place of the last dot of a call's name, before its last part (a method's, a class's function):
// sixteen bytes at a time from the end.
size_t LastDot(std::string_view name) {
    size_t end = name.size();
#if defined(__SSE2__)
    for (; end >= 16; end -= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + end - 16));
        if (const unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(BytesEqual(block, '.'))))
            return end - 16 + static_cast<size_t>(31 - __builtin_clz(dots));
    }
    if (end >= 4) {
        const unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(BytesEqual(LoadShort(name.data(), end), '.')));
        return dots ? static_cast<size_t>(31 - __builtin_clz(dots)) : std::string_view::npos;
    }
#endif
    return name.substr(0, end).rfind('.');
}

// The marks of its arguments a call's value keeps.
constexpr uint32_t kKeptThroughCall = kTaint | kBuilt | kUnset | kViaCall | kPageFolder | kServerSide | kIpQuery;

// A receiver whose marks its methods give on.
bool MarksCallOn(const Value& receiver) { return (receiver.flags & (kRequest | kControl | kDecoded | kRemote)) != 0; }

// What a call's arguments, and a marked receiver, bring together: Call()'s `all`, without the name of a
// variable nothing set, which no PHP call gives back. The arguments are let go after the call, so the
// chain is taken from the one that gives it rather than copied.
Value MergedArguments(std::vector<Value>& args, const Value* receiver) {
    Value v;
    Value* chained = nullptr;   // the first marked argument with a chain
    const std::string* origin = nullptr;
    for (Value& a : args) {
        v.flags |= a.flags;
        v.params |= a.params;
        if (!chained && (a.flags & kTaint) && !a.chain.empty())
            chained = &a;
        if (!origin && a.HasRareParts() && !a.origin().empty())
            origin = &a.origin();
    }
    const bool marked = receiver && MarksCallOn(*receiver);
    if (marked) {
        v.flags |= receiver->flags;
        v.params |= receiver->params;
        if (!origin && !receiver->origin().empty())
            origin = &receiver->origin();
    }
    if (chained)
        v.chain = std::move(chained->chain);
    else if (marked)
        v.chain = receiver->chain;
    if (origin)
        v.SetOrigin(*origin);
    v.flags &= kKeptThroughCall;
    return v;
}

} // namespace

// A process started under other names: Process.Start fetched by reflection
// (Type.GetType("System.Diagnostics.Process").GetMethod("Start").Invoke(...)) and WMI's Win32_Process.Create
// (new ManagementClass("Win32_Process").InvokeMethod("Create", ...), GetObject("winmgmts:").Get("Win32_Process")
// .Create(...)). The type and the method are carried from call to call as known text.
std::optional<Value> Analysis::ProcessByOtherNames(const CallName& name, const CallName& last, const Value* receiver,
                                                   const std::vector<Value>& args, const Value& all, size_t at) {
    auto names = [](const Value& v, std::string_view lower) {
        return v.known && v.text.size() == lower.size() && Lower(v.text) == lower;
    };
    const Value none;
    const Value& first = args.empty() ? none : args[0];
    const bool net = m_language == ScriptLanguage::AspNet;
    if (last == "gettype" && first.known && net) {
        if (Lower(first.text.substr(0, first.text.find(','))) == "system.diagnostics.process")
            return Known("System.Diagnostics.Process");
        return std::nullopt;
    }
    const bool wmiClass =
        name.IsNew() && (EndsWith(last.text(), "managementclass") || EndsWith(last.text(), "managementpath"));
    if ((last == "get" || wmiClass) && !args.empty() &&
        std::any_of(args.begin(), args.end(), [&](const Value& a) { return names(a, "win32_process"); }))
        return Known("Win32_Process");
    if (!receiver)
        return std::nullopt;
    if (last == "getmethod" && names(*receiver, "system.diagnostics.process") && names(first, "start"))
        return Known("System.Diagnostics.Process.Start");
    const bool invoked = last == "invoke" && names(*receiver, "system.diagnostics.process.start");
    const bool created = names(*receiver, "win32_process") &&
                         (last == "create" || (last == "invokemethod" && names(first, "create")));
    if (!invoked && !created)
        return std::nullopt;
    m_process = true;
    m_started = true;
    if (all.flags & (kRequest | kControl))
        Sink(net ? RuleId::NetRequestToProcess : m_dialect == Dialect::Php ? RuleId::PhpRequestToExec : RuleId::AspRequestToShell,
             all, at);
    ParamSink(all, kExecSink);
    return Value(all);
}

Value Analysis::PhpOrdinaryCall(const CallName& name, const CallName& last, const Value* receiver,
                                std::vector<Value>& args, bool dynamic, size_t at) {
    CheckUserCall(last.text(), args, at);
    if (!m_sinkNames.empty())
        if (auto returned = m_sinkNames.find(last.text()); returned != m_sinkNames.end())
            return Known(returned->second, kBuilt);
    return OrdinaryResult(name, receiver, args, dynamic);
}

Value Analysis::OrdinaryResult(const CallName& name, const Value* receiver, std::vector<Value>& args, bool dynamic) {
    Value v = MergedArguments(args, receiver);
    // What an unknown function makes of request data is not the data itself.
    if (v.flags & kRequest)
        v.flags |= kViaCall;
    v.flags &= ~kUnset;
    // Asked only when a function decodes or fetches: most pages have none.
    if (!m_decoderScopes.empty() && m_decoderScopes.count(name.text()))
        v.flags |= kDecoded;
    else if (!dynamic && !receiver)
        v.SetCall(KeptCallName(name.text()));
    // function f() { return $_POST['x']; }: what it returns is the visitor's, through a call.
    if (!m_requestReturns.empty() && !dynamic && !receiver)
        if (auto returns = m_requestReturns.find(name.text()); returns != m_requestReturns.end()) {
            Merge(v, returns->second);
            v.flags |= kViaCall;
        }
    // What another server sent, directly or from the page's own function that fetches it.
    v.flags &= ~kFetched;
    if (name == "curl_exec" || (In(name, {"file_get_contents", "file"}) && !args.empty() && args[0].known &&
                                (args[0].text.rfind("http://", 0) == 0 || args[0].text.rfind("https://", 0) == 0))) {
        v.flags |= kFetched;
        if (!m_scopes.empty() && m_fetcherScopes.size() < kMaxFunctions)
            m_fetcherScopes.insert(m_scopes.back().function);
    }
    if (!m_fetcherScopes.empty() && m_fetcherScopes.count(name.text()))
        v.flags |= kFetched;
    return v;
}

Value Analysis::Call(const std::string& name, const Value* receiver, std::vector<Value>& args, bool dynamic, size_t at,
                     const Value* callee) {
    const size_t lastDot = LastDot(name);
    const CallName n(name);
    const CallName last = lastDot == std::string::npos ? n : CallName(std::string_view(name).substr(lastDot + 1));
    const bool php = m_dialect == Dialect::Php;
    // A PHP call that no check knows by name (kCallNames) goes straight to what any call does: every check
    // after the dynamic calls asks first for a name of the table or an object made, and so do the
    // processes started under other names.
    if (php && !dynamic && !n.known() && !last.known() && !n.IsNew())
        return PhpOrdinaryCall(n, last, receiver, args, dynamic, at);

    auto arg = [&](size_t i) -> const Value& {
        static const Value none;
        return i < args.size() ? args[i] : none;
    };
    Value all;
    for (const Value& a : args)
        Merge(all, a);
    // A method of a marked value (text, bytes) gives a marked value: Request["x"].ToUpper().
    if (receiver && MarksCallOn(*receiver))
        Merge(all, *receiver);
    all.known = false;
    all.flags &= kKeptThroughCall;
    if (In(last, {"get", "create", "gettype", "getmethod", "invoke", "invokemethod", "new managementclass",
                  "new managementpath", "managementclass", "managementpath"}))
        if (std::optional<Value> v = ProcessByOtherNames(n, last, receiver, args, all, at))
            return *v;

    if (php && dynamic) {
        // foreach ($_POST as $k => $v) $k($v): the visitor names the function by the field's name.
        if (callee && (((callee->flags & kRequest) && !(callee->flags & kViaCall)) ||
                       ((callee->flags & kRequestKey) && !callee->known && !(callee->flags & (kConstHead | kViaCall))))) {
            Sink(RuleId::PhpRequestToFunctionName, *callee, at);
            return all;
        }
        if (callee && callee->known && (IsPhpCodeSink(n) || IsPhpExecSink(n) || CallbackArg(n) >= 0 ||
                                        n == "preg_replace")) {
            Sink(RuleId::PhpRuntimeSinkName, Named(*callee, at), at);
            return all;
        }
        // A function name put together at run time and called with what the visitor sent ('on_' . $action
        // is a dispatch to the page's handlers).
        if (callee && !callee->known && (callee->flags & kBuilt) &&
            !(callee->flags & ((kTaint & ~kDecoded) | kList | kConstHead)) &&
            (all.flags & kRequest) && !(all.flags & kViaCall)) {
            Sink(RuleId::PhpRuntimeSinkName, *callee, at);
            return all;
        }
        // function f($fn = 'assert') { $fn($x); }: the default is run when a caller passes nothing.
        if (callee && (callee->flags & kParam) && !callee->known && !m_scopes.empty()) {
            const std::vector<std::string>& defaults = m_scopes.back().defaults;
            for (size_t i = 0; i < defaults.size(); ++i) {
                const std::string lower = Lower(defaults[i]);
                if ((callee->params & (1u << i)) && (IsPhpCodeSink(lower) || IsPhpExecSink(lower))) {
                    Sink(RuleId::PhpRuntimeSinkName, Named(Known(defaults[i]), at), at);
                    return all;
                }
            }
        }
        // $o = new C(); $o($x): C's __invoke is called.
        if (callee && !callee->known && StartsWith(callee->call(), "new "))
            CheckUserCall("__invoke", args, at);
        // A parameter called as a function: what a caller passes there is run.
        if (callee && (callee->flags & kParam) && callee->params && !m_scopes.empty() && m_functions.size() < kMaxFunctions) {
            Function& f = m_functions[m_scopes.back().function];
            f.callees |= callee->params;
        }
        if (callee && !callee->known && !callee->call().empty() && m_laterCallees.size() < 32) {
            Finding f{RuleId::PhpRuntimeSinkName, at < m_end ? m_tokens[at].offset : 0, callee->chain};
            KeepChain(f.chain, StepAt(at));
            m_laterCallees.emplace_back(callee->call(), std::move(f));
        }
        if (callee && !callee->known) {
            if (!m_dynamicCode) {
                m_dynamicCode = true;
                m_dynamicOffset = at < m_end ? m_tokens[at].offset : 0;
                m_dynamicLine = at < m_end ? m_tokens[at].line : 0;
            }
        }
        if (!callee || (!callee->known && callee->alternatives().empty()))
            return all;
        for (const std::string& other : callee->alternatives()) {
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
        // A character made from a computed code: text decoded by a loop.
        if (!known && !args.empty() && !(all.flags & (kRequest | kControl)))
            v.flags |= kDecoded;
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
            Value v = std::move(all);
            v.flags |= kDecoded | kBuilt;
            const Value& a = arg(0);
            // A path the visitor sends encoded (?path=L2V0Yw==) is still the visitor's whole path.
            if (php && (a.flags & kLead) && (a.flags & kRequest) && In(last, {"base64_decode", "hex2bin", "str_rot13"}))
                v.flags |= kLead;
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
                else if (In(last, {"gzinflate", "gzuncompress", "gzdecode"})) {
                    std::optional<std::string> out = last == "gzinflate"     ? Inflate(a.text, kMaxTokenText)
                                                     : last == "gzuncompress" ? InflateZlib(a.text, kMaxTokenText)
                                                                              : InflateGzip(a.text, kMaxTokenText);
                    if (out)
                        v.text = std::move(*out), v.known = true;
                }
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
    // The pieces of known text cut by explode(), for names picked out of a constant list.
    if (php && last == "explode" && arg(0).known && !arg(0).text.empty() && arg(1).known && args.size() == 2) {
        Value list;
        list.flags |= kList | kBuilt;
        const std::string& sep = arg(0).text;
        const std::string& text = arg(1).text;
        size_t from = 0;
        for (size_t n = 0; n < 256; ++n) {
            const size_t to = text.find(sep, from);
            list.AddItem(std::to_string(n), text.substr(from, to == std::string::npos ? to : to - from));
            if (to == std::string::npos)
                break;
            from = to + sep.size();
        }
        return list;
    }
    // Text made of lists, numbers and formats: implode('', array('sys', 'tem')), base_convert(...).
    if (php && lastDot == std::string::npos)
        if (std::optional<Value> folded = FoldPhpText(last, args, all))
            return std::move(*folded);
    // Text functions of known text, for names put together at run time.
    static constexpr CallSet textFunctions{"strtolower", "strtoupper", "lcase", "ucase", "tolower", "toupper", "trim",
                                       "ltrim", "rtrim", "ucfirst", "ucwords", "lcfirst", "urldecode", "rawurldecode",
                                       "str_replace", "replace", "substr", "mid", "left", "right", "stripslashes",
                                       "implode", "join", "sprintf", "str_ireplace", "substr_replace"};
    if (textFunctions.Has(last)) {
        Value v = std::move(all);
        const Value& a = arg(0);
        // Reshaped text still starts with what started it: trim($_POST['path']).
        if (In(last, {"strtolower", "strtoupper", "trim", "ltrim", "rtrim", "urldecode", "rawurldecode", "stripslashes"}) &&
            (a.flags & kLead))
            v.flags |= kLead;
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
            } else if (In(last, {"ucfirst", "ucwords", "lcfirst"})) {
                v.text = a.text;   // names are compared in any case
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
            } else if (last == "substr_replace" && arg(1).known && arg(2).number && *arg(2).number >= 0 &&
                       static_cast<size_t>(*arg(2).number) <= a.text.size()) {
                const size_t from = static_cast<size_t>(*arg(2).number);
                size_t len = a.text.size() - from;
                if (arg(3).number && *arg(3).number >= 0)
                    len = std::min(len, static_cast<size_t>(*arg(3).number));
                v.text = a.text.substr(0, from) + arg(1).text + a.text.substr(from + len);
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
            out = last.text()[0] == 'p' ? 2 : 3;
        else if (In(last, {"exec", "parse_str", "getimagesize", "settype", "openssl_public_encrypt"}))
            out = 1;
        else if (In(last, {"fsockopen", "proc_open", "similar_text", "stream_socket_client"}))
            out = 2;
        if (out >= 0) {
            for (size_t k = static_cast<size_t>(out); k < args.size(); ++k)
                if (!args[k].unset().empty())
                    MarkAssigned(args[k].unset());
        }
        // parse_str($_SERVER['QUERY_STRING'], $q), preg_match($p, $_GET['x'], $m): what the function fills
        // through its reference holds the visitor's text.
        const size_t subject = last == "parse_str" || last == "mb_parse_str" ? 0 : 1;
        if ((subject == 0 || last == "preg_match" || last == "preg_match_all") && lastDot == std::string::npos &&
            args.size() >= subject + 2 && (arg(subject).flags & kRequest)) {
            const std::string filled = ArgumentName(at, subject == 0 ? 1 : 2);
            if (!filled.empty() && filled[0] == '$') {
                Value v = arg(subject);
                v.known = false;
                v.text.clear();
                v.ClearItems();
                Assign(filled, std::move(v), false, at);
            }
        }
    }
    // A value checked against a pattern or a list first is a choice among allowed ones.
    // A file found missing (!file_exists) is no allowed choice: an uploader that only keeps from
    // overwriting.
    const bool missing = at > 0 && at <= m_end && Is(at - 1, '!') && In(last, {"is_file", "file_exists"});
    if (!missing && In(last, {"preg_match", "in_array", "array_key_exists", "realpath", "basename", "is_file", "file_exists",
                              "is_writable", "is_readable", "strpos"})) {
        for (const Value& a : args)
            if (!a.origin().empty() && (a.flags & kLead) && m_validated.size() < 256)
                m_validated.insert(a.origin());
    }
    // The user agent compared with a crawler's name: the page tells search engines from people.
    if (php && !m_botCheck && args.size() >= 2 &&
        In(last, {"stripos", "strpos", "stristr", "strstr", "preg_match", "eregi", "ereg"})) {
        bool agent = false;
        for (const Value& a : args)
            agent = agent || ((a.flags & kRequest) && a.origin().find("HTTP_USER_AGENT") != std::string::npos);
        for (size_t k = 0; agent && !m_botCheck && k < args.size(); ++k) {
            if (!args[k].known || args[k].text.size() >= 512)
                continue;
            const std::string lower = Lower(args[k].text);
            m_botCheck = lower.find("googlebot") != std::string::npos || lower.find("baiduspider") != std::string::npos ||
                         lower.find("bingbot") != std::string::npos;
        }
    }
    if (IsCleaning(last) || (lastDot != std::string::npos && IsCleaning(n)))
        return {};

    if (php) {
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
            MagicSink(code, kCodeSink, at);
            if (n != "create_function")
                NestedSink(code, true, at);
            if (code.flags & kRemote)
                Sink(m_socket ? RuleId::PhpSocketShell : RuleId::PhpRemoteCode, code, at);
            if (code.flags & (kRequest | kControl))
                Sink(dynamic ? RuleId::PhpRuntimeSinkName : RuleId::PhpRequestToEval, code, at);
            else if (code.flags & kDecoded)
                Sink(dynamic ? RuleId::PhpRuntimeSinkName : RuleId::PhpDecodedToEval, code, at);
            else if (dynamic)
                Sink(RuleId::PhpRuntimeSinkName, code, at);
            else if (n == "eval")
                LaterDecoded(code, at);
            ParamSink(code, kCodeSink);
            if (!code.known && !m_dynamicCode && (n != "assert" || (code.flags & kBuilt))) {
                m_dynamicCode = true;
                m_dynamicOffset = at < m_end ? m_tokens[at].offset : 0;
                m_dynamicLine = at < m_end ? m_tokens[at].line : 0;
            }
            return {};
        }
        const bool mbEreg = n == "mb_ereg_replace" || n == "mb_eregi_replace";
        if (n == "preg_replace" || mbEreg || n == "preg_filter") {
            const Value& pattern = arg(0);
            bool e = false;
            if (pattern.known && !pattern.text.empty()) {
                char open = pattern.text[0];
                const char close = open == '(' ? ')' : open == '{' ? '}' : open == '[' ? ']' : open == '<' ? '>' : open;
                const size_t end = pattern.text.rfind(close);
                if (end != std::string::npos && end > 0)
                    e = pattern.text.find('e', end + 1) != std::string::npos;
            }
            if (mbEreg)
                e = arg(3).known && arg(3).text.find('e') != std::string::npos;
            // A pattern that is not written in the page but decoded or hidden (an image's EXIF): its
            // modifiers, /e among them, are whatever was hidden there.
            if (!pattern.known && (pattern.flags & kDecoded) && !(pattern.flags & kList) && !mbEreg) {
                Value code = pattern;
                Merge(code, arg(1));
                Sink(RuleId::PhpDecodedToEval, code, at);
                return all;
            }
            // A pattern the visitor writes from its first byte, delimiter and modifiers: /e is theirs to add.
            if (!pattern.known && (pattern.flags & kRequest) && (pattern.flags & kLead) && !(pattern.flags & (kViaCall | kList)) &&
                !mbEreg && ((arg(1).flags | arg(2).flags) & kRequest)) {
                Value code = pattern;
                Merge(code, arg(1));
                Sink(RuleId::PhpRequestToEval, code, at);
                return all;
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
                else
                    NestedSink(arg(1), true, at);
                ParamSink(code, kCodeSink);
            }
            return all;
        }
        if (IsPhpExecSink(n)) {
            if (n == "proc_open" || n == "popen" || n == "pcntl_exec")
                m_process = true;
            Value command = arg(0);
            if (n == "pcntl_exec")
                Merge(command, arg(1));   // the program's arguments: /bin/sh -c what the visitor sent
            if (n == "proc_open")
                command.flags |= arg(1).flags & kSocket;   // the socket as the process's streams
            if (command.flags & (kRemote | kSocket)) {
                Sink(m_socket ? RuleId::PhpSocketShell : RuleId::PhpRemoteCode, command, at);
                return all;
            }
            if (n == "proc_open" && (arg(4).flags & kPreload)) {
                Sink(RuleId::PhpLdPreload, arg(4), at);
                return all;
            }
            if (command.known && command.text.find("ln -s / ") != std::string::npos)
                Sink(RuleId::PhpRootSymlink, Named(command, at), at);
            UnsetSink(RuleId::PhpRequestGlobalToSink, command, at, false);
            MagicSink(command, kExecSink, at);
            if (command.flags & (kRequest | kControl))
                Sink(dynamic ? RuleId::PhpRuntimeSinkName : RuleId::PhpRequestToExec, command, at);
            else if (dynamic)
                Sink(RuleId::PhpRuntimeSinkName, command, at);
            else if ((command.flags & kDecoded) && command.known)
                Sink(RuleId::PhpDecodedToExec, command, at);
            ParamSink(command, kExecSink);
            return all;
        }
        const int cb = lastDot != std::string::npos ? MethodCallbackArg(last) : CallbackArg(n);
        if (cb >= 0 && static_cast<size_t>(cb == 100 ? 0 : cb) < args.size()) {
            const Value& callback = arg(cb == 100 ? args.size() - 1 : static_cast<size_t>(cb));
            // array($object, $_GET['m']) picks a method of one object: how RPC servers dispatch.
            if ((callback.flags & kRequest) && !(callback.flags & (kList | kViaCall)))
                Sink(RuleId::PhpRequestToFunctionName, callback, at);
            else if (callback.known && (IsPhpCodeSink(Lower(callback.text)) || IsPhpExecSink(Lower(callback.text))))
                Sink(RuleId::PhpCallbackSink, Named(callback, at), at);
            else if (const std::string* other = SinkAlternative(callback))
                Sink(RuleId::PhpCallbackSink, analysis::Named(callback, at < m_end ? m_tokens[at].line : 0, *other), at);
            else if (!callback.known && (callback.flags & kDecoded) && !(callback.flags & (kList | kRequest)) &&
                     (all.flags & kRequest)) {
                // A callback whose name is decoded from something not folded here (an xor with the
                // file's own name), handed the visitor's data: applications name their callbacks.
                Value both = callback;
                Merge(both, all);
                Sink(RuleId::PhpRuntimeSinkName, both, at);
            } else if (all.flags & (kTaint | kParam)) {
                // A page function, or an object whose class has __invoke, handed as the callback: called
                // with the other arguments (call_user_func('run', $_POST['x']), call_user_func(new C(), $p)).
                const std::string target = callback.known && callback.text.size() < 64 ? Lower(callback.text)
                                           : !callback.known && StartsWith(callback.call(), "new ") ? "__invoke"
                                                                                                   : std::string();
                if (!target.empty()) {
                    std::vector<Value> passed;
                    for (const Value& a : args)
                        if (&a != &callback)
                            passed.push_back(a);
                    CheckUserCall(target, passed, at);
                }
            }
            return all;
        }
        // YAML tags handed to a command, code or /e-replacement function: the document runs what it holds.
        if (In(n, {"yaml_parse", "yaml_parse_file", "yaml_parse_url"}) && args.size() >= 4) {
            for (const auto& [tag, handler] : arg(3).items()) {
                const std::string h = Lower(handler);
                if (IsPhpCodeSink(h) || IsPhpExecSink(h) || h == "preg_replace") {
                    Sink(RuleId::PhpCallbackSink, analysis::Named(arg(3), at < m_end ? m_tokens[at].line : 0, handler), at);
                    return all;
                }
            }
        }
        // Constants of known text: what a name written bare, or constant('NAME'), stands for.
        if (n == "define" && arg(0).known && arg(1).known && arg(1).text.size() <= kMaxKnownText &&
            m_constants.size() < 256)
            m_constants[arg(0).text] = arg(1).text;
        if (n == "constant" && arg(0).known)
            if (auto defined = m_constants.find(arg(0).text); defined != m_constants.end())
                return Known(defined->second);
        // FILTER_CALLBACK runs the value through the function named as its 'options'.
        if (In(n, {"filter_var", "filter_var_array", "filter_input", "filter_input_array"})) {
            for (const Value& a : args)
                if (a.flags & kSinkOption) {
                    Sink(RuleId::PhpCallbackSink, a, at);
                    return all;
                }
        }
        // The replacement callbacks are the values of the array of patterns.
        if (n == "preg_replace_callback_array") {
            for (const auto& [pattern, callback] : arg(0).items()) {
                const std::string c = Lower(callback);
                if (IsPhpCodeSink(c) || IsPhpExecSink(c)) {
                    Sink(RuleId::PhpCallbackSink, analysis::Named(arg(0), at < m_end ? m_tokens[at].line : 0, callback), at);
                    return all;
                }
            }
        }
        // A closure of a function named by text is that function, called through a variable later.
        if (n == "closure.fromcallable" && arg(0).known)
            return Known(arg(0).text, arg(0).flags & kBuilt);
        // Command runners outside PHP's own functions: WScript.Shell or Shell.Application made with
        // new COM() on Windows, and the C library's system() and exec*() declared through FFI.
        if ((n == "new com" || n == "ffi.cdef") && arg(0).known) {
            const std::string lower = Lower(arg(0).text.substr(0, 4096));
            bool runner = n == "new com" ? lower.find("wscript.shell") != std::string::npos ||
                                               lower.find("shell.application") != std::string::npos
                                         : false;
            for (const char* c : {"system(", "popen(", "execve(", "execl(", "execlp(", "execv(", "execvp("})
                runner = runner || (n == "ffi.cdef" && lower.find(c) != std::string::npos);
            if (runner) {
                Value object;
                object.flags = kShellObject;
                return object;
            }
        }
        if (receiver && (receiver->flags & kShellObject) &&
            In(last, {"run", "exec", "shellexecute", "system", "popen", "execve", "execl", "execlp", "execv", "execvp"})) {
            m_process = true;
            // ShellExecute(file, arguments), execl(path, arg0, "-c", command): any argument may be the command.
            Value command = arg(0);
            if (last != "run" && last != "exec")
                Merge(command, all);
            if (command.flags & (kRequest | kControl))
                Sink(RuleId::PhpRequestToExec, command, at);
            ParamSink(command, kExecSink);
            return all;
        }
        if (n == "new reflectionfunction" && (arg(0).flags & kRequest)) {
            Sink(RuleId::PhpRequestToFunctionName, arg(0), at);
            return all;
        }
        // new ReflectionFunction('name') keeps the name: its invoke() and invokeArgs() call that function.
        if ((n == "new reflectionfunction" || n == "new reflectionclass") && arg(0).known)
            return Known(arg(0).text, arg(0).flags & kBuilt);
        // A class of the page made with the visitor's values: its constructor gets them (methods are
        // known by name alone, so any constructor of the page).
        if ((n.IsNew() || (last == "newinstance" && lastDot != std::string::npos)) && !args.empty())
            CheckUserCall("__construct", args, at);
        if (In(last, {"invoke", "invokeargs"}) && lastDot != std::string::npos) {
            auto held = FindVar(name.substr(0, name.rfind('.')));
            if (held != m_vars.end() && held->second.known && !held->second.text.empty() && held->second.text.size() < 64) {
                const Value callee = held->second;
                return Call(Lower(callee.text), nullptr, args, true, at, &callee);
            }
        }
        // An object the visitor serialized: its properties are the visitor's.
        if (n == "unserialize" && (arg(0).flags & kRequest) && !m_unserialized) {
            Finding f;
            f.offset = at < m_end ? m_tokens[at].offset : 0;
            f.chain = arg(0).chain;
            KeepChain(f.chain, StepAt(at));
            m_unserialized = f;
        }
        // An image's metadata holds what whoever made the image wrote there: text hidden from a reader of the page.
        if (In(n, {"exif_read_data", "read_exif_data", "iptcparse"})) {
            Value hidden = std::move(all);
            hidden.flags |= kDecoded;
            KeepChain(hidden.chain, StepAt(at));
            return hidden;
        }
        if (In(n, {"getallheaders", "apache_request_headers"}) ||
            (n == "getenv" && arg(0).known && IsVisitorServerKey(arg(0).text)))
            return Source(name, at, kRequest);
        // filter_input(INPUT_POST, 'x') with no filter, or one that lets any text through, is the field itself.
        if (In(n, {"filter_input", "filter_input_array"}) && arg(0).known && StartsWith(arg(0).text, "INPUT_") &&
            arg(0).text != "INPUT_SERVER" && arg(0).text != "INPUT_ENV") {
            const Value& filter = arg(n == "filter_input" ? 2 : 1);
            const size_t filterAt = n == "filter_input" ? 2 : 1;
            if (args.size() <= filterAt ||
                (filter.known && In(filter.text, {"FILTER_DEFAULT", "FILTER_UNSAFE_RAW", "FILTER_SANITIZE_STRING"})))
                return Source(name, at, kRequest);
        }
        // error_log($text, 3, 'x.php') appends the text to that file.
        if (n == "error_log" && arg(1).number && *arg(1).number == 3 && arg(2).known &&
            LanguageOfType(PageType(arg(2).text)) == ScriptLanguage::Php)
            RequestPageWritten(arg(0), at);
        if (In(n, {"file_get_contents", "fopen", "file", "readfile"}) && arg(0).known &&
            Lower(arg(0).text).rfind("php://input", 0) == 0)
            return Source(name, at, kRequest);
        // What another server sends.
        if (In(n, {"file_get_contents", "file", "curl_exec", "stream_get_contents"}) && arg(0).known && IsUrl(arg(0).text)) {
            if (!m_scopes.empty() && m_fetcherScopes.size() < kMaxFunctions)
                m_fetcherScopes.insert(m_scopes.back().function);
            return Source(name, at, kRemote | kFetched);
        }
        // LD_PRELOAD for a process started next: a library injected.
        if ((n == "putenv" && (arg(0).flags & kPreload)) || (n == "proc_open" && (arg(4).flags & kPreload))) {
            Sink(RuleId::PhpLdPreload, n == "putenv" ? arg(0) : arg(4), at);
            return all;
        }
        if (In(n, {"extract", "parse_str", "mb_parse_str"}) && !(arg(0).flags & kRequest))
            m_extractedAny = true;
        // extract(array('f' => 'system')): the known items become variables of those names.
        if (n == "extract" && !(arg(0).flags & kRequest) && args.size() == 1)
            for (const auto& [key, text] : arg(0).items())
                if (!key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return IsWordByte(static_cast<uint8_t>(c)); }))
                    Assign("$" + key, Known(text, kBuilt), false, at);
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
            // A page that listens where the visitor says: a tunnel or a port forward.
            const Value& address = arg(n == "socket_bind" ? 1 : 0);
            if (In(n, {"socket_bind", "stream_socket_server"}) && (address.flags & kRequest)) {
                Sink(RuleId::PhpRequestListener, address, at);
                return all;
            }
            Value v = Source(name, at, kSocket);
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
            // An ASP or ASP.NET page written from PHP: judged as a page of its type.
            if (n == "file_put_contents" && arg(0).known)
                if (const std::string type = PageType(arg(0).text); !type.empty()) {
                    if (LanguageOfType(type) != ScriptLanguage::Php)
                        WrittenPage(type, arg(1), at);
                    else
                        RequestPageWritten(arg(1), at);
                }
            if (n != "file_put_contents" && m_pageOpened)
                RequestPageWritten(arg(1), at);
            const Value& data = arg(1);
            if ((data.flags & kDecoded) && data.known &&
                (data.text.rfind("#!", 0) == 0 || data.text.find("<?php") != std::string::npos ||
                 data.text.find("<%") != std::string::npos))
                Sink(RuleId::PhpDecodedScriptWritten, data, at);
            else if (data.known && data.text.size() > 8 && PlantsCgi(data.text))
                Sink(RuleId::PhpCgiPlanted, Named(data, at), at);
        }
        if (In(n, {"curl_init", "file_get_contents", "file", "fopen"}) ||
            (n == "curl_setopt" && arg(1).known && arg(1).text == "CURLOPT_URL")) {
            const Value& address = arg(n == "curl_setopt" ? 2 : 0);
            if (address.flags & kIpQuery)
                Sink(RuleId::PhpVisitorIpLookup, address, at);
            ParamSink(address, kLookupSink);
        }
        if (n == "symlink" && arg(0).known && (arg(0).text == "/" || arg(0).text == "/.")) {
            Sink(RuleId::PhpRootSymlink, Named(arg(0), at), at);
            return all;
        }
        // A file the visitor names, filled with what the visitor sends: a file manager's editor.
        if ((n == "file_put_contents" || n == "copy" || n == "move_uploaded_file") && (arg(0).flags & kRequest) &&
            !m_validated.count(arg(0).origin()) &&
            (arg(1).flags & kRequest) && (n == "file_put_contents" ? (arg(0).flags & kLead) != 0 : WholeName(arg(1))) && n != "move_uploaded_file") {
            Value both = arg(1);
            Merge(both, arg(0));
            Sink(RuleId::PhpRequestToFile, both, at);
        }
        // An upload kept under the name the visitor gives, or as a script of a fixed name.
        if (n == "move_uploaded_file" && args.size() >= 2) {
            const Value& to = arg(1);
            if (((to.flags & kRequest) && WholeName(to) && !(to.flags & kViaCall) && !m_validated.count(to.origin())) ||
                (to.known && IsScriptName(to.text)))
                Sink(RuleId::PhpUploadPlanted, to.known ? Named(to, at) : to, at);
        }
        // A file the visitor names opened for writing, and the visitor's text written to a file. The visitor
        // names it when the path starts with the request data, or ends with it (the visitor picks the type).
        if ((n == "fopen" || n == "new splfileobject") && (arg(0).flags & kRequest) && (arg(0).flags & (kLead | kTail)) && !(arg(0).flags & kViaCall) &&
            !m_validated.count(arg(0).origin()) && arg(1).known && arg(1).text.find_first_of("wax") != std::string::npos &&
            !m_requestOpened) {
            m_requestOpened = true;
            m_requestOpenedAt = {RuleId::PhpRequestToFile, at < m_end ? m_tokens[at].offset : 0, arg(0).chain};
            KeepChain(m_requestOpenedAt.chain, StepAt(at));
        }
        if (n == "fopen" && arg(0).known && arg(1).known && arg(1).text.find_first_of("wax") != std::string::npos &&
            !PageType(arg(0).text).empty())
            m_pageOpened = true;
        // fwrite($h, $text), or $file->fwrite($text) on an SplFileObject.
        const bool method = lastDot != std::string::npos;
        const Value& written = arg(method ? 0 : 1);
        if ((method ? last == "fwrite" : In(n, {"fwrite", "fputs"})) && m_requestOpened && (written.flags & kRequest) &&
            !(written.flags & kViaCall)) {
            Value data = written;
            std::vector<DetectorStep> chain = m_requestOpenedAt.chain;
            for (const DetectorStep& step : data.chain)
                KeepChain(chain, step);
            KeepChain(chain, StepAt(at));
            Report(RuleId::PhpRequestToFile, at, std::move(chain));
        }
        m_admin->Call(n, args, at < m_end ? m_tokens[at].offset : 0, [this, at] { return StepAt(at); });
        if (IsFolderListing(n) && !args.empty()) {
            if (VisitorLeads(args[0]))
                Sink(RuleId::PhpVisitorFolderList, args[0], at);
            UnsetSink(RuleId::PhpVisitorFolderList, args[0], at, true);
            if (args[0].flags & kLead)
                ParamSink(args[0], kListSink);
        }
        // An uploaded file's temporary copy is the visitor's own data, not a file of the server.
        if (IsFileRead(n, args) && VisitorLeads(args[0]) && !FromUpload(args[0]))
            Sink(RuleId::PhpVisitorFileRead, args[0], at);
        if ((IsFileRead(n, args) || In(n, {"fopen", "unlink"})) && !args.empty() && (args[0].flags & kUnset) &&
            !args[0].unset().empty()) {
            Finding f;
            f.rule = RuleId::PhpRegisterGlobalsFile;
            f.offset = at < m_end ? m_tokens[at].offset : 0;
            f.chain = args[0].chain;
            KeepChain(f.chain, DetectorStep{at < m_end ? m_tokens[at].line : 0,
                                            args[0].unset() + " is set nowhere in the file; the page's form posts it"});
            KeepChain(f.chain, StepAt(at));
            m_admin->UnsetFileUse(args[0].unset(), std::move(f));
        }
        // register_globals: an upload arrives as $f (its temporary file) and $f_name (the name the visitor
        // gave); saved under that name, or a folder removed, with nothing in the file setting them.
        if ((In(n, {"copy", "move_uploaded_file"}) && args.size() >= 2 && !args[0].unset().empty() &&
             args[1].unset() == args[0].unset() + "_name") ||
            (n == "rmdir" && !args.empty()))
            UnsetSink(RuleId::PhpRegisterGlobalsFile, args[0], at, true);
        if (const int sql = SqlArgument(n, args.size()); sql >= 0 && static_cast<size_t>(sql) < args.size()) {
            // A page that also uses a connection nothing in it opened is a piece of an application that
            // includes it, its query the includer's too.
            if (sql == 0 || !(args[0].flags & kUnset))
                UnsetSink(RuleId::PhpVisitorSql, args[sql], at, true);
            if (args[sql].flags & kLead)
                ParamSink(args[sql], kSqlSink);
        }
        // Text fetched and saved under a name that comes from a parameter: a downloader of the page.
        if (n == "file_put_contents" && (arg(1).flags & kFetched) && (arg(0).flags & kParam) && arg(0).params &&
            !m_scopes.empty() && m_functions.size() < kMaxFunctions)
            m_functions[m_scopes.back().function].savesFetched |= arg(0).params;
        return PhpOrdinaryCall(n, last, receiver, args, dynamic, at);
    }

    // Classic ASP and ASP.NET.
    const bool net = m_language == ScriptLanguage::AspNet;
    // What the request's body is read into: Request.InputStream.Read(buffer, 0, n).
    // request.GetResponse() of a variable the page named request: that variable's object, not the request.
    const std::string_view head = std::string_view(name).substr(0, name.find('.'));
    const bool ownObject = receiver && !(receiver->flags & (kRequest | kStored)) &&
                           (head == "request" || head == "session" || head == "application");
    if (last == "read" && HasPart(name, "request") && !ownObject && !args.empty()) {
        const std::string buffer = ArgumentName(at, 0);
        if (!buffer.empty())
            Assign(buffer, Source(name, at, kRequest), false, at);
    }
    // Request("x"), Request.Form("x"), Request.Headers.Get("x"): what the visitor sent.
    if (HasPart(name, "request") && !ownObject && name.rfind("new ", 0) != 0)
        return Source(name, at, IsServerRequestPart(name) ? kRequest | kServerSide : kRequest);
    if ((HasPart(name, "session") || HasPart(name, "application")) && !ownObject && name.rfind("new ", 0) != 0)
        return Source(name, at, kStored);
    // Server.MapPath("x.asp") keeps the name it maps.
    if (last == "mappath")
        return arg(0);
    // VBScript's Execute is a statement, never a method: conn.Execute(sql) is ADODB's database command. (A
    // script control's Eval, AddCode and ExecuteStatement do run code.)
    if (last == "execute" && lastDot != std::string::npos && n != "server.execute" && !net && m_dialect != Dialect::Php) {
        SqlSink(arg(0), at);
        return all;
    }
    // Server.Execute(path) runs the page the path names: the visitor's choice when the path starts with theirs.
    const bool serverExecute = n == "server.execute" && (arg(0).flags & kLead);
    if (In(last, {"execute", "executeglobal", "eval", "addcode", "executestatement"}) &&
        (lastDot == std::string::npos || serverExecute || (name.rfind("window.", 0) != 0 && last != "execute"))) {
        const Value& code = arg(0);
        if (dynamic && callee)
            Sink(RuleId::AspEvalAlias, Named(*callee, at), at);
        if (code.flags & (kRequest | kControl | kRemote))
            Sink(net ? RuleId::NetRequestToEval : RuleId::AspRequestToExecute, code, at);
        else if ((code.flags & kDecoded) || (code.known && (code.flags & kBuilt)))
            Sink(RuleId::AspDecodedToExecute, code, at);
        else if (code.flags & kStored)
            Sink(RuleId::AspStoredToExecute, code, at);
        else
            LaterDecoded(code, at);
        ParamSink(code, kCodeSink);
        if (!code.known && !m_dynamicCode) {
            m_dynamicCode = true;
            m_dynamicOffset = at < m_end ? m_tokens[at].offset : 0;
        }
        return {};
    }
    // Activator.CreateInstance(Type.GetTypeFromProgID("WScript.Shell")): the COM object of that type.
    if (last == "createinstance" && (arg(0).flags & kShellObject))
        return arg(0);
    if (In(last, {"createobject", "getobject", "new activexobject", "gettypefromprogid"}) || n == "new activexobject") {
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
    // Streams, downloads, database commands, writers and reflection of ASP and ASP.NET pages.
    if (std::optional<Value> v = ObjectCall(name, last.text(), receiver, args, all, at))
        return *v;
    if (In(last, {"createtextfile", "savetofile", "opentextfile", "copyfile", "movefile", "writealltext",
                  "writeallbytes", "saveas"}) &&
        // The target: the first argument, the second of a copy or a move.
        (arg((last == "copyfile" || last == "movefile") && args.size() >= 2 ? 1 : 0).flags & kLead) &&
        !(arg((last == "copyfile" || last == "movefile") && args.size() >= 2 ? 1 : 0).flags & kViaCall) &&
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
                           n == "new processstartinfo" || n == "new system.diagnostics.processstartinfo";
        if (start) {
            m_process = true;
            m_started = true;
            if (all.flags & (kRequest | kControl))
                Sink(RuleId::NetRequestToProcess, all, at);
            else if ((arg(0).flags & kShellText) && args.size() > 1 && !arg(1).known)
                Sink(RuleId::NetShellProcess, arg(1), at);
            ParamSink(all, kExecSink);
            Value v = std::move(all);
            v.flags |= kProcessInfo;
            return v;
        }
        if (n == "new process" || n == "new system.diagnostics.process") {
            Value v;
            v.flags |= kProcessInfo;
            return v;
        }
        if (last == "load" && (HasPart(name, "assembly") || HasPart(name, "currentdomain")) && (all.flags & (kRequest | kDecoded))) {
            Sink(RuleId::NetRequestToAssembly, all, at);
            return all;
        }
        // A connection to where the visitor says: a tunnel.
        if ((In(n, {"new ipendpoint", "new tcpclient", "new system.net.ipendpoint", "new system.net.sockets.tcpclient"}) ||
             In(last, {"connect", "beginconnect"})) && (all.flags & (kRequest | kControl))) {
            Sink(RuleId::NetSocketShell, all, at);
            return all;
        }
        if (In(n, {"new tcpclient", "new tcplistener", "new socket", "new system.net.sockets.tcpclient",
                      "new system.net.sockets.socket", "new system.net.sockets.tcplistener"})) {
            m_socket = true;
            m_socketOffset = at < m_end ? m_tokens[at].offset : 0;
            return all;
        }
    }
    CheckUserCall(last.text(), args, at);
    Value v = std::move(all);
    if (m_decoderScopes.count(last.text()))
        v.flags |= kDecoded;
    else if (lastDot == std::string::npos)
        v.SetCall(KeptCallName(name));
    // VB's Trim(p), Left(p, n) or the page's ParseFolder(p): a path the visitor's text may still start, for
    // the weak rules only (a function may as well map an id to a file of the site's).
    if (m_dialect == Dialect::Vb && lastDot == std::string::npos && !receiver && VisitorPath(arg(0), true) &&
        std::none_of(args.begin() + 1, args.end(), [](const Value& a) { return (a.flags & kTaint) != 0; }))
        v.flags |= kLead | kViaCall;
    return v;
}

void Analysis::LaterDecoded(const Value& code, size_t at) {
    if (code.call().empty() || m_laterDecoded.size() >= 32)
        return;
    Finding f;
    f.rule = m_language == ScriptLanguage::Php ? RuleId::PhpDecodedToEval : RuleId::AspDecodedToExecute;
    f.offset = at < m_end ? m_tokens[at].offset : 0;
    f.chain = code.chain;
    KeepChain(f.chain, StepAt(at));
    m_laterDecoded.emplace_back(code.call(), std::move(f));
}

void Analysis::MagicSink(const Value& value, uint8_t sink, size_t at) {
    if (!(value.flags & kProperty) || m_magicSink)
        return;
    Finding f;
    f.rule = UserSinkRule(sink);
    f.offset = at < m_end ? m_tokens[at].offset : 0;
    f.chain = value.chain;
    KeepChain(f.chain, StepAt(at));
    m_magicSink = f;
}

void Analysis::SqlSink(const Value& sql, size_t at) {
    if ((sql.flags & (kRequest | kControl)) && (sql.flags & (kLead | kShellText)))
        Sink(m_language == ScriptLanguage::AspNet ? RuleId::NetRequestToSql : RuleId::AspRequestToSql, sql, at);
}

} // namespace policy::detector
