// The judgement: statements of tokens from the lexers, plain assignments followed within the file
// (a mark from the request or a decoder kept through variables, array items and string building),
// constant text folded, and the rules of Rules.cpp applied at each sink. Memory is bounded: a
// statement, the variables, the functions and the chains all have caps.
#pragma once
#include "NameTable.h"
#include "Rules.h"
#include "ShellDetector.h"
#include "Token.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace policy::detector {

class RemoteAdmin;
namespace analysis {
class CallName;
}

enum class Dialect : uint8_t { Php, Vb, C };

// Marks a value carries.
enum : uint32_t {
    kRequest = 1u << 0,      // from the request
    kDecoded = 1u << 1,      // from a decoder
    kControl = 1u << 2,      // an ASP.NET form control's text
    kParam = 1u << 3,        // a parameter of the function being read
    kShellObject = 1u << 4,  // WScript.Shell, Shell.Application
    kProcessInfo = 1u << 5,  // a ProcessStartInfo or Process
    kBuilt = 1u << 6,        // text put together at run time (concatenation, chr(), decoding)
    kShellText = 1u << 7,    // names cmd.exe, /bin/sh and the like
    kList = 1u << 8,         // an array written out: array(...), [...]
    kSocket = 1u << 9,       // a network socket
    kRemote = 1u << 10,      // read from a socket
    kNamesRequest = 1u << 11,   // may hold the name of a superglobal ('_POST')
    kUnset = 1u << 12,       // a PHP variable nothing before set
    kLead = 1u << 13,        // the marked value starts the text (nothing constant in front)
    kViaCall = 1u << 14,     // request data passed through a function not known here
    kStored = 1u << 15,      // read back from the ASP Session or Application
    kLoadMethod = 1u << 16,  // Assembly.Load fetched by reflection (GetMethod("Load"))
    kPreload = 1u << 17,     // names LD_PRELOAD
    kPageFolder = 1u << 20,  // the running page's own path or folder (Request.PhysicalPath)
    kProperty = 1u << 18,    // a property of $this in a magic method, which an unserialized object fills
    kConstHead = 1u << 19,   // built text that starts with constant text ('on_' . $action)
    kTail = 1u << 21,        // the marked value ends the text (nothing constant after it)
    kSeparatorEnd = 1u << 22,   // known text ending in '/' or '\\' ends the value
    kWholeName = 1u << 23,   // with kTail: the marked value is all of the last path segment
    kScriptEnd = 1u << 24,   // known text naming a script (".php", ".asp") ends the value
    kFetched = 1u << 25,     // text fetched from another server (curl_exec, file_get_contents of a URL)
    kRequestKey = 1u << 26,  // the name of a field the visitor sent: the key of foreach ($_POST as $k => $v)
    kServerSide = 1u << 27,  // with kRequest: a part of the request the server fills (its path, ServerVariables)
    kIpQuery = 1u << 28,     // the visitor's text right after "ip:": a search for the sites a server hosts
    kSinkOption = 1u << 29,  // an array whose 'options' item names a code or command function (FILTER_CALLBACK's)
    kPartList = 1u << 30,    // with kList: an item whose text is not known, so the items kept are not all of them
    kAnyType = 1u << 31,     // .NET that makes objects of any type, or runs script, from data (BinaryFormatter,
                             // LosFormatter, a JavaScriptSerializer with a type resolver, XsltSettings with scripts)
};

// The parts few values carry (an array's items, the unset variable's name, the request item, other
// constants, the returning function), behind one pointer allocated only when one is set, so that making,
// moving and dropping the many values that carry none costs a single pointer's check. Copies of a value
// share its parts until one of them changes them (a value read from a variable is a copy).
struct RareParts {
    std::vector<std::pair<std::string, std::string>> items;   // known items of an array written out
    std::string unset;           // the variable nothing had set when it was read
    std::string origin;          // the request item it is, as written: $_GET[file]
    std::vector<std::string> alternatives;   // other constants the same variable was set to
    bool empty() const { return items.empty() && unset.empty() && origin.empty() && alternatives.empty(); }
};

// A value's rare parts, shared between copies. The count is not atomic: a value stays with the thread
// that judges its file.
class SharedRareParts {
public:
    SharedRareParts() = default;
    SharedRareParts(const SharedRareParts& other) : m_node(other.m_node) {
        if (m_node)
            ++m_node->refs;
    }
    SharedRareParts(SharedRareParts&& other) noexcept : m_node(other.m_node) { other.m_node = nullptr; }
    SharedRareParts& operator=(const SharedRareParts& other) {
        if (other.m_node)
            ++other.m_node->refs;
        Drop();
        m_node = other.m_node;
        return *this;
    }
    SharedRareParts& operator=(SharedRareParts&& other) noexcept {
        if (this != &other) {
            Drop();
            m_node = other.m_node;
            other.m_node = nullptr;
        }
        return *this;
    }
    ~SharedRareParts() { Drop(); }

    explicit operator bool() const { return m_node != nullptr; }
    const RareParts& operator*() const { return m_node->parts; }
    const RareParts* operator->() const { return &m_node->parts; }
    // The parts to change: made, or copied from the ones shared with other values.
    RareParts& Own() {
        if (!m_node) {
            m_node = new Node;
        } else if (m_node->refs > 1) {
            Node* own = new Node{1, m_node->parts};
            --m_node->refs;
            m_node = own;
        }
        return m_node->parts;
    }
    void reset() {
        Drop();
        m_node = nullptr;
    }

private:
    struct Node {
        uint32_t refs = 1;
        RareParts parts;
    };
    void Drop() {
        if (m_node && --m_node->refs == 0)
            delete m_node;
    }
    Node* m_node = nullptr;
};

struct Value {
    uint32_t flags = 0;
    bool known = false;          // text is the value
    std::string text;
    std::optional<long long> number;
    uint32_t params = 0;         // which parameters of the current function flow here
    std::vector<DetectorStep> chain;

    bool HasRareParts() const { return static_cast<bool>(m_rare); }
    const std::vector<std::pair<std::string, std::string>>& items() const { return Rare().items; }
    const std::string& unset() const { return Rare().unset; }
    const std::string& origin() const { return Rare().origin; }
    const std::vector<std::string>& alternatives() const { return Rare().alternatives; }
    // Returned by this function of the page, which may be read later.
    const std::string& call() const {
        static const std::string none;
        return m_call ? *m_call : none;
    }

    void AddItem(std::string key, std::string text) {
        auto& items = m_rare.Own().items;
        if (items.empty())
            items.reserve(8);   // an array's first items without a move at each of them
        items.emplace_back(std::move(key), std::move(text));
    }
    void ClearItems() { Clear(&RareParts::items); }
    void SetUnset(std::string name) { Set(&RareParts::unset, std::move(name)); }
    void ClearUnset() { Clear(&RareParts::unset); }
    void SetOrigin(std::string item) { Set(&RareParts::origin, std::move(item)); }
    void SetAlternatives(std::vector<std::string> list) { Set(&RareParts::alternatives, std::move(list)); }
    void ClearAlternatives() { Clear(&RareParts::alternatives); }
    // The name kept where it outlives the value (Analysis::KeptCallName()), or nothing.
    void SetCall(const std::string* name) { m_call = name && !name->empty() ? name : nullptr; }

private:
    const RareParts& Rare() const {
        static const RareParts none;
        return m_rare ? *m_rare : none;
    }
    // Set to nothing, the parts go when none is left.
    template <typename T>
    void Clear(T RareParts::*part) {
        if (!m_rare || ((*m_rare).*part).empty())
            return;
        RareParts& own = m_rare.Own();
        (own.*part).clear();
        if (own.empty())
            m_rare.reset();
    }
    template <typename T>
    void Set(T RareParts::*part, T value) {
        if (value.empty())
            Clear(part);
        else
            m_rare.Own().*part = std::move(value);
    }

    SharedRareParts m_rare;
    const std::string* m_call = nullptr;
};

// A variable's value kept in the table from file to file until written over, unless it holds memory worth
// giving back.
inline void DropKept(Value& value) {
    if (value.text.capacity() > 64 || !value.chain.empty() || value.HasRareParts())
        value = Value();
}

using VariableTable = NameTable<Value>;

struct Finding {
    RuleId rule;
    uint64_t offset = 0;
    std::vector<DetectorStep> chain;
};

// A finding told by one line of the page.
inline Finding OneStep(RuleId rule, uint64_t offset, uint64_t line, const char* what)
{
    return Finding{rule, offset, {{line, what}}};
}

class Analysis : public TokenSink {
public:
    Analysis();
    ~Analysis() override;
    void Reset(ScriptLanguage language);
    void SetDialect(Dialect dialect) { m_dialect = dialect; }
    void ReadAsNet() { m_language = ScriptLanguage::AspNet; }
    // Where a lexer of the dialect writes its tokens (Lexer::WriteInto).
    TokenList& Slots(Dialect dialect) { return m_pending[static_cast<size_t>(dialect)].tokens; }
    void Take(Token& token) override;
    void Kept(const Token& literal) override;
    // After the last token: the rules that look at the whole file.
    void Finish();
    const std::optional<Finding>& Result() const { return m_finding; }

    struct Function {
        // Parameter index -> the sink it reaches (0: none).
        std::vector<uint8_t> sinks;
        uint32_t callees = 0;   // parameters called as functions
        uint32_t savesFetched = 0;   // parameters the name of a file that fetched text is saved to comes from
    };

private:
    struct Statement {
        TokenList tokens;
        int braces = 0;   // PHP braces open inside an expression
    };
    struct Scope {
        std::string function;   // lower-case name; empty outside functions
        int depth = 0;           // brace depth where the body began
        // A closure written as an argument of a function that calls it (array_map(function ($x) {...}):
        // where it began, and whether request data was among the arguments before it.
        bool callback = false;
        bool requestBefore = false;
        Finding head;
        std::vector<std::string> defaults;   // a parameter's literal default, by position; empty if none
        const std::string* kept = nullptr;   // function, kept for the file once an edge names it
    };

    // A statement's end or a brace: looked at before it is kept.
    [[gnu::noinline]] void TakeChecked(Token& token);
    [[gnu::noinline]] void TakePlain(Token& token);
    // A long literal or one not of PHP: an encoded payload, a program, a stylesheet's script.
    [[gnu::noinline]] void LookIntoLiteral(const Token& token);
    // Adds the token to its statement; a statement grown to its limit is judged as it stands.
    void Keep(Statement& s, Token& token);
    void Run(Statement& statement);
    void RunPhp(size_t& i);
    bool PhpConstants();
    bool StartInfoField(const std::string& key);
    const std::string* ClassConstant(const std::string& path) const;
    void PhpPropertyDefault();
    void RunVb();
    void RunC(size_t& i);
    void StructureBrace(uint8_t brace);
    // A closure handed to a function that calls it, with the request data it is called on: a finding
    // when one of its parameters reaches code or a command.
    void CallbackClosureEnds(const Scope& closure);
    // Request data among the PHP variables of m_tokens[from, to): a superglobal, or a variable that holds it.
    bool HoldsRequestData(size_t from, size_t to);

    // Expressions over m_tokens from m_at.
    Value Expr(int depth);
    struct Op {
        int level = 0;      // 0: no operator here
        char kind = 0;      // '.' concatenation, 'L' logic, '=' comparison, or the operator
        size_t length = 0;  // tokens it takes
    };
    Op PeekOp() const;
    Value Binary(int minLevel, int depth);
    void Apply(char op, Value& left, const Value& right);
    Value Unary(int depth);
    Value Items(char close, int depth);
    Value Destructure(size_t from, size_t to, int depth);
    Value Primary(int depth);
    void Postfix(Value& base, std::string path, int depth);
    // The token at m_at may go on a postfix chain or assign to what was read ([, {, ->, ::, ., (, ++, --,
    // =, .= and the like): without it, Postfix() of a path that is not a bare name does nothing.
    bool PostfixMayFollow() const {
        static constexpr struct Starts {
            bool of[256] = {};
            constexpr Starts() {
                for (const char c : {'[', '{', '-', ':', '.', '(', '+', '=', '|', '^', '&'})
                    of[static_cast<uint8_t>(c)] = true;
            }
        } kStarts{};
        return m_at < m_end && kStarts.of[static_cast<uint8_t>(m_tokens[m_at].op)];
    }
    // `args` are the call's to use up: its caller lets them go after.
    Value Call(const std::string& name, const Value* receiver, std::vector<Value>& args, bool dynamic, size_t at,
               const Value* callee);
    std::vector<Value> Args(uint8_t close, int depth);
    // PHP's text made of lists, numbers and formats (AnalysisFolds.cpp): its value when all it is given is known.
    std::optional<Value> FoldPhpText(const analysis::CallName& last, const std::vector<Value>& args, const Value& all) const;
    // A call's argument list let go: emptied and kept, with its room, for the next call's.
    void SpareArgs(std::vector<Value>& args) {
        args.clear();
        if (m_spareArgs.size() < 16)
            m_spareArgs.push_back(std::move(args));
    }
    void SkipBalanced();
    Value Lookup(std::string_view key, size_t at);
    // Lookup() in an ASP or ASP.NET page, whose names' parts tell what they read (Request.Form, x.Text).
    Value LookupAspName(std::string_view key, size_t at);
    // "$" and a variable token's text, written over the last such name: a read's name without a string
    // of its own (good until the next one).
    std::string_view DollarName(std::string_view text) {
        if (m_dollarName.size() <= text.size())
            m_dollarName.resize(text.size() + 1);
        m_dollarName[0] = '$';
        std::memcpy(&m_dollarName[1], text.data(), text.size());
        return std::string_view(m_dollarName.data(), text.size() + 1);
    }
    bool OwnVariableNamedLikeRequest(std::string_view path);
    // The variable written as argument `index` of the call whose name starts at m_tokens[at] ("$m", "b"),
    // or nothing when that argument is not one plain variable: what a function fills through a reference.
    std::string ArgumentName(size_t at, size_t index) const;
    void Assign(std::string_view key, Value value, bool append, size_t at);
    Value Source(const std::string& text, size_t at, uint32_t flags);
    // Asked at every token: inline.
    bool Is(size_t at, char punct) const { return at < m_end && m_tokens[at].op == punct; }
    // The word at `at` in any ASCII case is `lower`.
    bool IsWord(size_t at, const char* lower) const {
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
    bool AtEnd() const { return m_at >= m_end; }

    void Sink(RuleId rule, const Value& value, size_t at);
    void MarkAssigned(const HashedName& key);
    void MarkAssigned(std::string_view key) { MarkAssigned(HashedName(key)); }
    // Known text that is run or written as a page, judged on its own.
    std::optional<Finding> Nested(const std::string& text, bool code);
    void NestedSink(const Value& value, bool code, size_t at);
    // Known text written to a file the server runs (a dropper's page): judged as a page of that type.
    void WrittenPage(const std::string& type, const Value& text, size_t at);
    void RequestPageWritten(const Value& text, size_t at);
    // A page of that type judged on its own, at most two levels down.
    std::optional<DetectorFinding> JudgedPage(const std::string& type, const std::string& text);
    // A sink fed by a variable nothing set: a finding if nothing sets it and nothing includes a file.
    void UnsetSink(RuleId rule, const Value& value, size_t at, bool code);
    Value Named(const Value& value, size_t at) const;
    void Report(RuleId rule, size_t at, std::vector<DetectorStep> chain);
    DetectorStep StepAt(size_t at) const;
    std::string Key(std::string_view name) const;
    // m_vars.find(Key(name)) without a copy of the name where the dialect keeps its case.
    VariableTable::iterator FindVar(std::string_view name) {
        return m_dialect == Dialect::Vb ? m_vars.find(Key(name)) : m_vars.find(name);
    }
    void ParamSink(const Value& value, uint8_t sink);
    // Request data that is the whole start of the value, unchecked and not through an unknown function.
    bool VisitorLeads(const Value& value) const;
    // The same in an ASP or ASP.NET page: request data or a form control's text, not what the server fills;
    // `viaCall`: also when it went through a function that may have kept it.
    static bool VisitorPath(const Value& value, bool viaCall = false) {
        return (value.flags & (kRequest | kControl)) && (value.flags & kLead) &&
               !(value.flags & kServerSide) && (viaCall || !(value.flags & kViaCall));
    }
    void CheckUserCall(std::string_view name, const std::vector<Value>& args, size_t at);
    // From the first argument that is known text or marked.
    [[gnu::noinline]] void CheckUserCallFrom(std::string_view name, const std::vector<Value>& args, size_t first, size_t at);
    RuleId UserSinkRule(uint8_t sink) const;
    // Code from a function of the page not read yet: judged at the end, when it is known to decode.
    void LaterDecoded(const Value& code, size_t at);
    void SqlSink(const Value& sql, size_t at);
    // Registry.LocalMachine and the like named in an ASP.NET page.
    void NoteRegistryRoot(const std::string& lowerPath, size_t at);
    // A call on an ASP or ASP.NET object the rules know (AnalysisObjects.cpp): its value when handled.
    std::optional<Value> ProcessByOtherNames(const analysis::CallName& name, const analysis::CallName& last,
                                             const Value* receiver, const std::vector<Value>& args, const Value& all,
                                             size_t at);
    std::optional<Value> ObjectCall(const std::string& name, std::string_view last, const Value* receiver,
                                    const std::vector<Value>& args, const Value& all, size_t at);
    // A PHP call no rule took, of a function of the page or of one no rule knows: its arguments handed to
    // the page's function, and what it gives back, made of them (whose chain it takes).
    Value PhpOrdinaryCall(const analysis::CallName& name, const analysis::CallName& last, const Value* receiver,
                          std::vector<Value>& args, bool dynamic, size_t at);
    // What it gives back unless it returns a function's name: apart, so that the value is made in place.
    Value OrdinaryResult(const analysis::CallName& name, const Value* receiver, std::vector<Value>& args, bool dynamic);
    void MagicSink(const Value& value, uint8_t sink, size_t at);
    // A called function's name, kept at least for the file: what a value says it was returned by.
    const std::string* KeptCallName(std::string_view name) { return &m_callNames.insert(name).first->first; }
    // create_function(params, body): whether the body runs a parameter as code or a command.
    bool RunsParameter(const std::string& params, const std::string& body);

    ScriptLanguage m_language = ScriptLanguage::Unknown;
    Dialect m_dialect = Dialect::Php;
    Statement m_pending[3];
    TokenList m_tokens;   // the statement being judged
    size_t m_at = 0;
    bool m_statementDropped = false;   // the PHP statement's value (its Expr(0)) is dropped
    std::vector<std::vector<Value>> m_spareArgs;
    std::string m_dollarName;   // DollarName()'s buffer
    bool m_lastCompareEqual = false;   // the operator read last was == or ===
    size_t m_end = 0;
    VariableTable m_vars;
    NameTable<Function> m_functions;
    // Calls to functions not read yet: name -> request-marked argument positions.
    std::unordered_map<std::string, std::pair<uint32_t, Finding>> m_laterCalls;
    // Functions that build text from character codes or decoders: what they return is decoded.
    NameSetTable m_decoderScopes;
    NameSetTable m_pageFunctions;   // VB functions of the page, read so far
    NameSetTable m_fetcherScopes;   // functions that fetch from another server
    NameTable<std::string> m_constants;   // define('NAME', 'text') of known text
    std::string m_class;     // lower-case name of the class whose body is being read
    int m_classDepth = 0;    // brace depth of that body
    NameTable<std::string> m_propertyDefaults;   // public $f = 'text': "f" -> "text"
    bool m_appendedKnown = false;   // $a[] = 'text' somewhere: $a[0] may read it
    NameTable<std::string> m_functionAliases;   // use function system as s: "s" -> "system"
    // Functions of the page that return the name of a code or command function: function -> that name.
    NameTable<std::string> m_sinkNames;
    // Functions of the page that return request data read inside them: function -> what they return.
    NameTable<Value> m_requestReturns;
    // Calls through what a page function not read yet returns: (function, finding if it returns a sink's name).
    std::vector<std::pair<std::string, Finding>> m_laterCallees;
    NameSetTable m_callNames;   // KeptCallName()'s
    // A closure just ended whose parameter reaches code or a command, its arguments still to come.
    std::optional<Finding> m_closureCalled;
    // A caller's parameter passed to a callee as an argument; the names are kept for the file (KeptCallName()).
    struct Edge {
        std::string_view caller;
        uint8_t param;
        std::string_view callee;
        uint8_t arg;
        bool led;   // the argument starts with this parameter and holds no other: only then a weak sink goes on
    };
    std::vector<Edge> m_edges;
    std::vector<Scope> m_scopes;
    NameSetTable m_assigned;
    NameSetTable m_validated;   // request items checked before use
    std::vector<std::pair<std::string, Finding>> m_unsetSinks;
    bool m_includes = false;
    int m_nesting = 0;
    int m_nestedRuns = 0;
    bool m_extractedAny = false;       // extract() of something else: unknown variables
    bool m_extractedRequest = false;   // extract($_POST) somewhere in the file
    int m_depth = 0;
    bool m_extracted = false;     // extract($_POST) and the like: unknown variables come from the request
    bool m_functionHead = false;
    bool m_openBrace = false;     // the statement being judged ended at '{'  // the statement that ended at '{' declared a function

    // Facts for the whole-file rules.
    bool m_blob = false;
    uint64_t m_blobOffset = 0;
    uint64_t m_blobLine = 0;
    bool m_program = false;       // a literal holding a native program
    bool m_botCheck = false;      // the user agent compared with a search engine's crawler
    uint64_t m_ipSearchAt = 0;    // where "ip:$x" was written, plus one
    uint64_t m_ipSearchLine = 0;
    bool m_searchEngine = false;  // a search engine's query address written
    std::optional<Finding> m_fetchedShown;   // text fetched from another server written out
    // What page functions not read yet return, written out: fetched if the function fetches.
    std::vector<std::pair<std::string, Finding>> m_laterShown;
    uint64_t m_programOffset = 0;
    uint64_t m_programLine = 0;
    bool m_decoder = false;
    bool m_dynamicCode = false;   // eval of a computed value or a call through a variable
    uint64_t m_dynamicOffset = 0;
    uint64_t m_dynamicLine = 0;
    bool m_requestOpened = false;   // fopen of a path the visitor names, for writing
    bool m_pageOpened = false;      // fopen of a script page of a fixed name, for writing
    bool m_nativeMemory = false;    // VirtualAlloc called: memory for native code
    int m_startInfoDepth = 0;       // brace depth of a new ProcessStartInfo { ... } being read
    bool m_withStartInfo = false;   // inside VB's With p.StartInfo ... End With
    Finding m_requestOpenedAt{};
    std::string m_pageWriter;       // the type of the script file a writer was last opened on ("asp")
    bool m_visitorFile = false;     // an ASP.NET FileInfo on a path the visitor names
    Finding m_visitorFileAt{};
    bool m_socket = false;
    uint64_t m_socketOffset = 0;
    uint64_t m_socketLine = 0;
    bool m_process = false;
    bool m_shellText = false;
    std::vector<Finding> m_startInfo;   // StartInfo fed by the request, waiting for a Start()
    // Code run from what a function returns, the function read later: a finding if it decodes.
    std::vector<std::pair<std::string, Finding>> m_laterDecoded;
    // A code or command function's name passed to a function of the page: (function, argument, finding).
    struct NamedSink {
        std::string function;
        size_t arg;
        Finding finding;
    };
    std::vector<NamedSink> m_namedSinks;
    // An "ip:" search passed to a function of the page not read yet: (function, argument, finding).
    std::vector<NamedSink> m_laterLookups;
    // A script's URL on another server passed to a page function, which may save what it fetches there
    // under a name cut from that URL.
    std::vector<NamedSink> m_scriptUrls;
    int m_vbIf = 0;                 // VB If blocks open
    std::string m_default;          // "if (!$x)" just read: an assignment to $x next is a default
    int m_defaultLeft = 0;
    std::optional<Finding> m_magicSink;   // a sink fed by $this->x in __destruct, __wakeup ...
    std::optional<Finding> m_unserialized;   // unserialize() of request data
    bool m_xsltScript = false;      // an XSLT stylesheet with a script element in a string
    bool m_xsltShell = false;       // a string naming a shell object or a process start
    uint64_t m_xsltOffset = 0;
    uint64_t m_xsltLine = 0;
    std::string m_xsltCode;         // the code of that script element, as a page of its language
    bool m_started = false;
    uint8_t m_registryRoots = 0;    // the registry's root keys an ASP.NET page names, a bit each
    bool m_subKeysListed = false;   // GetSubKeyNames or GetValueNames called
    uint64_t m_registryOffset = 0;
    uint64_t m_registryLine = 0;

    std::unique_ptr<RemoteAdmin> m_admin;   // facts of the remote-admin rules

    std::optional<Finding> m_finding;
    std::optional<Finding> m_weakFinding;   // the first remote-admin finding, used when nothing stronger is found
};

} // namespace policy::detector
