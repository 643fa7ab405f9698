// Statements: PHP, VBScript and C-family statements, and what a declaration or a block opens.
#include "AnalysisParts.h"
#include "NameLists.h"

#include "Fold.h"
#include "PhpLexer.h"

#include <algorithm>
#include <cstring>

namespace policy::detector {

using namespace analysis;

// Takes one statement's tokens at a time and follows values marked as request data or as a
// function's parameters towards code, commands, SQL and process starts. Run first opens the
// function scopes, class bodies and process-start blocks that the statement's brace begins, then
// hands the tokens to the PHP, C-family or VBScript reader. The readers share the cursor m_at and
// the limit m_end, get values from Expr and store them with Assign. State left by one statement,
// such as m_default, m_closureCalled, m_vbIf and the open scopes, steers how later ones are read,
// so statements must be run in page order.
void Analysis::Run(Statement& statement) {
    m_tokens.swap(statement.tokens);
    statement.tokens.clear();
    statement.braces = 0;
    m_at = 0;
    m_end = m_tokens.size();
    if (m_end == 0)
        return;
    // RunPhp sets the count to 2 at an "if (!$x)". The next statement lowers it to 1 and still
    // sees m_default; the one after lowers it to 0 and drops the name. Empty statements have
    // returned above and do not count.
    if (m_defaultLeft > 0 && --m_defaultLeft == 0)
        m_default.clear();

    // A function's head: its parameters are marked so that a sink reached from them is known.
    auto openScope = [&](const std::string& name, const std::vector<std::string>& params, int depth,
                         std::vector<std::string> defaults = {}) {
        // At 32 open scopes nothing is pushed and no parameter is marked, so a caller may not
        // assume that m_scopes.back() is the scope it asked for.
        if (m_scopes.size() >= 32)
            return;
        Scope scope;
        scope.function = Lower(name);
        scope.depth = depth;
        scope.defaults = std::move(defaults);
        for (size_t i = 0; i < params.size() && i < kMaxParams; ++i) {
            Value& v = m_dialect == Dialect::Vb ? m_vars[Key(params[i])] : m_vars[params[i]];
            // A parameter is the function's own: a global of that name read before is not set by it.
            v = Value();
            v.flags = kParam | kLead;
            // One bit for each parameter: the third (i = 2) gets 4. kMaxParams is 16, so the shift
            // stays well inside the 32-bit mask; later parameters get no mark.
            v.params = 1u << i;
        }
        m_scopes.push_back(std::move(scope));
        m_functionHead = true;
    };
    if (m_dialect != Dialect::Vb && m_openBrace) {
        for (size_t k = 0; k + 1 < m_end; ++k) {
            // A class's body: what self:: and its constants name.
            const size_t size = m_tokens[k].text.size();
            // The length is tested first because it is cheap: 5 letters for class and trait, 9 for
            // interface. "new class" has no name to record, and in Foo::class the word is a
            // constant, not a declaration, hence the looks at the token before.
            if ((size == 5 || size == 9) && m_dialect == Dialect::Php && m_tokens[k + 1].kind == TokenKind::Word &&
                (IsWord(k, "class") || IsWord(k, "trait") || IsWord(k, "interface")) && !(k > 0 && IsWord(k - 1, "new")) &&
                !(k > 0 && Is(k - 1, ':'))) {
                m_class = Lower(m_tokens[k + 1].text);
                // The depth at which the body's own declarations are read. Inside a method's
                // braces the depth is greater, so comparing m_depth with this for equality tells a
                // member from a method's statement; 0 stands for no class.
                m_classDepth = m_depth + 1;
                break;
            }
            if (!IsWord(k, "function"))
                continue;
            std::string name;
            size_t p = k + 1;
            if (p < m_end && m_tokens[p].kind == TokenKind::Word)
                name = m_tokens[p++].text;
            else if (k >= 2 && Is(k - 1, '=') && m_tokens[k - 2].kind == TokenKind::Variable)
                name = "$" + m_tokens[k - 2].text;   // $f = function (...): called as $f(...)
            if (p < m_end && Is(p, '&'))
                ++p;
            std::vector<std::string> params;
            std::vector<std::string> defaults;
            if (Is(p, '(')) {
                // Only names at depth 1 are parameters: what stands inside a nested bracket, as in
                // a default of array($a), is passed over. C-family parameters are the words right
                // before a comma or the closing bracket, which leaves their types out.
                int depth = 0;
                for (size_t q = p; q < m_end; ++q) {
                    if (Is(q, '('))
                        ++depth;
                    else if (Is(q, ')') && --depth == 0)
                        break;
                    else if (depth == 1 && (m_tokens[q].kind == TokenKind::Variable ||
                                            (m_dialect == Dialect::C && m_tokens[q].kind == TokenKind::Word &&
                                             (q + 1 >= m_end || Is(q + 1, ',') || Is(q + 1, ')'))))) {
                        params.push_back(m_tokens[q].kind == TokenKind::Variable ? "$" + m_tokens[q].text : m_tokens[q].text);
                        // function f($fn = 'name'): what the function calls when its caller passes nothing.
                        if (m_dialect == Dialect::Php && Is(q + 1, '=') && q + 2 < m_end &&
                            m_tokens[q + 2].kind == TokenKind::String && m_tokens[q + 2].text.size() < 32 &&
                            (Is(q + 3, ',') || Is(q + 3, ')')) && params.size() <= kMaxParams) {
                            // Resized to the parameters seen so far so that both lists share an
                            // index: f($a, $fn = 'name') gives {"", "name"}. The list may end up
                            // shorter than params when the last ones have no such default.
                            defaults.resize(params.size());
                            defaults.back() = m_tokens[q + 2].text;
                        }
                    }
                }
            }
            // A closure written as an argument: of a function that calls what it is given?
            size_t open = k;
            // Walks back to the bracket that is still open where the closure starts. In
            // array_map(f($a), function the ")" raises depth to 1, the "(" of f takes it back to
            // 0, and the "(" of array_map is the one that stops the loop. When there is none, open
            // wraps round to the largest size_t, which the test open < k below turns away.
            for (int depth = 0; open-- > 0;) {
                if (Is(open, ')'))
                    ++depth;
                else if (Is(open, '(') && depth-- == 0)
                    break;
            }
            // The scope limit is tested again here because openScope does nothing when it is
            // reached; m_scopes.back() would then be another function's scope, or the closure's
            // marks would land on it.
            const bool callback = name.empty() && m_dialect == Dialect::Php && open < k && open > 0 &&
                                  m_tokens[open - 1].kind == TokenKind::Word && m_scopes.size() < 32 &&
                                  CallbackArg(Lower(m_tokens[open - 1].text)) >= 0;
            if (callback) {
                name = "{" + Lower(m_tokens[open - 1].text) + "}";   // no function of the page has braces in its name
                m_functions.erase(name);   // what an earlier closure of the same call reached is not this one's
            }
            openScope(name, params, 0, std::move(defaults));
            if (callback) {
                Scope& closure = m_scopes.back();
                closure.callback = true;
                // Arguments may stand on either side of the closure. Those before it are judged
                // now; those after it come in a later statement, once the body has been read, and
                // are judged through m_closureCalled.
                closure.requestBefore = HoldsRequestData(open + 1, k);
                closure.head = {RuleId::PhpRequestToEval, m_tokens[open - 1].offset, {StepAt(open - 1)}};
            }
            break;
        }
        // new ProcessStartInfo { FileName = ..., Arguments = ... }: the fields of a process's start, bare.
        if (m_dialect == Dialect::C && m_startInfoDepth == 0)
            for (size_t k = 0; k < m_end; ++k)
                if (IsWord(k, "processstartinfo") || IsWord(k, "startinfo")) {
                    // Set only while it is 0, so a nested mention does not move the depth of the
                    // outer block. StartInfoField compares it with m_depth to accept a bare
                    // FileName or Arguments.
                    m_startInfoDepth = m_depth + 1;
                    break;
                }
        // A C# method: "... Type Name(Type a, Type b)" before a brace.
        if (!m_functionHead && m_dialect == Dialect::C && Is(m_end - 1, ')') && m_tokens[0].kind == TokenKind::Word &&
            !In(Lower(m_tokens[0].text), {"if", "for", "foreach", "while", "switch", "catch", "using", "lock", "else",
                                          "return", "fixed"})) {
            // Finds the bracket that matches the last ")". In "public void Run(string cmd, int n)"
            // the word before it, Run, is the name, and cmd and n are the parameters since a comma
            // or ")" follows them. An "=" or "." before the bracket means an assignment or a call
            // on an object, not a method's head.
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

    // The arguments after a closure that runs code or a command with its parameter.
    if (m_closureCalled) {
        // In array_map(function ($x) { ... }, $_POST) the part from the comma on is read as a
        // statement of its own. The pending finding is dropped after this one statement whatever
        // it holds, so that request data further down the page is not joined to it. A finding
        // already made is kept.
        if (m_dialect == Dialect::Php && !m_finding && Is(0, ',') && HoldsRequestData(0, m_end))
            m_finding = std::move(m_closureCalled);
        m_closureCalled.reset();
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
            // A reader that could not use the token leaves m_at where it was; stepping over it is
            // what guarantees that the loop ends.
            if (m_at == before)
                ++m_at;
        }
    }
    m_tokens.Release();
}

void Analysis::RunPhp(size_t&) {
    // Declarations that name things: constants, a property's default, a function imported under another name.
    const Token& head = m_tokens[m_at];
    if (head.kind == TokenKind::Word && head.text.size() >= 3 && head.text.size() <= 9) {
        const char first = static_cast<char>(head.text[0] | 0x20);
        const size_t size = head.text.size();   // const, final, public, private, protected
        // A cheap gate before PhpConstants, which would otherwise compare words for each
        // statement. Setting bit 0x20 lowers an ASCII letter, so PRIVATE passes as private does,
        // while a word in p with 8 letters cannot be one of the three and is turned away.
        if ((((first == 'c' || first == 'f') && size == 5) || (first == 'p' && size >= 6 && size != 8)) && PhpConstants())
            return;
        // No return follows: on a match m_at is left after the default's value and the rest is
        // read below, and without one m_at has not moved.
        if (m_classDepth == m_depth && m_classDepth > 0)
            PhpPropertyDefault();
        // use function system as s;: a call of s is a call of system.
        if (first == 'u' && IsWord(m_at, "use") && IsWord(m_at + 1, "function")) {
            // Goes on to the end of the statement, so "use function a as b, c as d" records both
            // names. The key is the new name, in lower case, and the value the function it stands
            // for; from 64 entries on no more are taken.
            for (size_t q = m_at + 2; q + 2 < m_end; ++q)
                if (IsWord(q + 1, "as") && m_tokens[q].kind == TokenKind::Word && m_tokens[q + 2].kind == TokenKind::Word &&
                    m_functionAliases.size() < 64)
                    m_functionAliases[Lower(m_tokens[q + 2].text)] = Lower(m_tokens[q].text);
            m_at = m_end;
            return;
        }
    }
    // if (!$x), if (empty($x)), if (!isset($x)): what is assigned to $x next is a default.
    if (m_at == 0 && IsWord(0, "if") && Is(1, '(')) {
        // For "if (!isset($x))" v goes from 2 to 3 past the "!", then to 5 past "isset(", where $x
        // must stand with two closing brackets after it. "if (isset($x))" has the same shape but
        // neither "!" nor empty, so it sets no default.
        size_t v = 2;
        if (Is(v, '!'))
            ++v;
        const bool call = IsWord(v, "isset") || IsWord(v, "empty");
        if (call && Is(v + 1, '('))
            v += 2;
        if (v < m_end && m_tokens[v].kind == TokenKind::Variable && Is(v + 1, ')') && (!call || Is(v + 2, ')')) &&
            (Is(2, '!') || IsWord(2, "empty"))) {
            m_default = "$" + m_tokens[v].text;
            m_defaultLeft = 2;
        }
    }
    if (IsWord(m_at, "foreach") && Is(m_at + 1, '(')) {
        m_at += 2;
        Value source = Expr(0);
        if (IsWord(m_at, "as")) {
            ++m_at;
            // The loop variable may take any item: the names of superglobals among them are kept.
            Value item = source;
            // The source's text is that of the whole value, so it cannot stand for one item; the
            // flags remain, and an item of marked data is marked too.
            item.known = false;
            item.text.clear();
            item.flags &= ~kList;   // an item of the list, not the list
            for (const auto& [key, text] : source.items())
                if (IsSuperglobal(text))
                    item.flags |= kNamesRequest;
            item.ClearItems();
            while (m_at < m_end && !Is(m_at, ')')) {
                if (m_tokens[m_at].kind == TokenKind::Variable) {
                    // The key of "as $k => $v" is the name of a field, not what the visitor wrote in it.
                    Value v = item;
                    // The lexer gives "=>" as two tokens. With kRequest on the source, $k loses
                    // that flag and gets kRequestKey instead, while $v after the arrow keeps
                    // kRequest.
                    if (Is(m_at + 1, '=') && Is(m_at + 2, '>'))
                        v.flags = (v.flags & ~kRequest) | ((v.flags & kRequest) ? uint32_t{kRequestKey} : uint32_t{0});
                    Assign("$" + m_tokens[m_at].text, v, false, m_at);
                }
                ++m_at;
            }
        }
        return;
    }
    // unset($x) sets nothing: what $x held before was still the visitor's.
    if (IsWord(m_at, "global") || IsWord(m_at, "static") || IsWord(m_at, "catch") || IsWord(m_at, "list")) {
        // Only marks the names and leaves m_at alone, so the same tokens are still read as an
        // expression below.
        for (size_t q = m_at; q < m_end; ++q)
            if (m_tokens[q].kind == TokenKind::Variable)
                MarkAssigned("$" + m_tokens[q].text);
    }
    // Counts only an include outside a function's scope, and once set it is not cleared here.
    if (IsWord(m_at, "include") || IsWord(m_at, "include_once") || IsWord(m_at, "require") || IsWord(m_at, "require_once"))
        m_includes = m_includes || m_scopes.empty();
    // On only around this outermost Expr, whose result is used by nothing. The calls for foreach,
    // constants and property defaults keep their value and so run with the flag off.
    m_statementDropped = true;
    Expr(0);
    m_statementDropped = false;
    if (Is(m_at, ',') || Is(m_at, ')') || Is(m_at, ']') || Is(m_at, ':'))
        ++m_at;
}

// const NAME = 'text';, in a class's body ClassName::NAME and self::NAME: kept as define() keeps them.
bool Analysis::PhpConstants() {
    // Looks ahead with a copy: m_at moves only once "const" is found, so after a false the caller
    // reads the statement from its first word.
    size_t at = m_at;
    while (IsWord(at, "public") || IsWord(at, "private") || IsWord(at, "protected") || IsWord(at, "final"))
        ++at;
    if (!IsWord(at, "const"))
        return false;
    m_at = at + 1;
    const bool inClass = m_classDepth == m_depth && m_classDepth > 0;
    while (m_at + 1 < m_end && m_tokens[m_at].kind == TokenKind::Word) {
        if (m_tokens[m_at + 1].kind == TokenKind::Word)   // a typed constant: const string NAME = ...
            ++m_at;
        const std::string name = m_tokens[m_at].text;
        if (!Is(m_at + 1, '='))
            break;
        m_at += 2;
        const Value value = Expr(0);
        // In a class Foo, BAR is kept as "foo.BAR": the class name was lowered in Run because PHP
        // ignores its case, while a constant's case counts. Values that are not known text or are
        // longer than 256 are passed over, and at 256 entries nothing more is written, not even to
        // a name already there.
        if (value.known && value.text.size() <= 256 && m_constants.size() < 256)
            m_constants[inClass ? m_class + "." + name : name] = value.text;
        if (!Is(m_at, ','))
            break;
        ++m_at;
    }
    return true;
}

// public $f = 'text'; in a class's body: what $this->f holds until a method sets it. (A magic method still
// reads a property as the visitor's: an unserialized object's properties are whatever was sent.)
void Analysis::PhpPropertyDefault() {
    size_t at = m_at + 1;
    while (at < m_end && m_tokens[at].kind == TokenKind::Word)
        ++at;
    // An "=" followed by another "=" or by ">" is a comparison or an arrow, not a default. The
    // words passed over before the variable are modifiers and a type, as in "public string $f".
    if (at >= m_end || m_tokens[at].kind != TokenKind::Variable || !Is(at + 1, '=') || Is(at + 2, '=') || Is(at + 2, '>'))
        return;
    static const NameSet modifiers{"public", "private", "protected", "var", "static", "readonly"};
    char lowered[16];
    const std::string& first = m_tokens[m_at].text;
    // The length must be tested before LowerInto writes into the 16-byte buffer. No modifier in
    // the set is longer than that, so no match is lost.
    if (first.size() > sizeof lowered || !modifiers.Has(LowerInto(lowered, first)))
        return;
    const std::string name = m_tokens[at].text;
    m_at = at + 2;
    Value value = Expr(0);
    // The key is the bare property name, without "$" and without its class, so a later default of
    // the same name replaces the earlier one. The text is copied before value is moved into
    // Assign.
    if (value.known && value.text.size() <= 256 && m_propertyDefaults.size() < 256)
        m_propertyDefaults[name] = value.text;
    Assign("$" + name, std::move(value), false, at);   // A::$f, self::$f
}

// p.StartInfo.FileName = ..., psi.Arguments = ...: what a process is started with, not a variable of that name.
bool Analysis::StartInfoField(const std::string& key) {
    if (m_language != ScriptLanguage::AspNet)
        return false;
    const std::string lower = Lower(key);
    const std::string last = LastPart(lower);
    if (last != "arguments" && last != "filename")
        return false;
    const size_t dot = lower.find('.');
    // The key that RunVb builds holds only the words, so ".FileName" arrives as "FileName". In VB
    // such a bare name counts only inside a With block on a process's start.
    if (m_dialect == Dialect::Vb && (dot == std::string::npos || dot == 0))
        return m_withStartInfo;
    if (dot == std::string::npos) {   // inside new ProcessStartInfo { ... }, read as its own statement or not
        if (m_startInfoDepth > 0 && m_depth == m_startInfoDepth)
            return true;
        for (size_t k = 0; k < m_at && k < m_end; ++k)
            if (IsWord(k, "processstartinfo") || IsWord(k, "startinfo"))
                return true;
        return false;
    }
    if (HasPart(lower, "startinfo"))
        return true;
    // What is left is "name.FileName" with no StartInfo in the path: it counts only if the
    // variable before the first dot is known to hold a process's start. An unknown variable gives
    // false.
    auto base = FindVar(key.substr(0, dot));
    return base != m_vars.end() && (base->second.flags & kProcessInfo);
}

void Analysis::RunC(size_t&) {
    // A declaration "Type name = value": judged as "name = value".
    if (m_at + 2 < m_end && m_tokens[m_at].kind == TokenKind::Word) {
        const std::string first = Lower(m_tokens[m_at].text);
        if (first == "foreach" && Is(m_at + 1, '(')) {
            size_t in = m_at + 2;
            while (in < m_end && !IsWord(in, "in"))
                ++in;
            // In "foreach (string s in args)" the word right before "in" is the loop variable,
            // whatever type stands in front. It is assigned the whole source's value, so the marks
            // on args pass to s.
            if (in < m_end && in > m_at + 2) {
                const std::string var = m_tokens[in - 1].text;
                m_at = in + 1;
                Value source = Expr(0);
                Assign(var, source, false, in - 1);
                return;
            }
        }
        // Steps over what may form a type and a name. In "Dictionary<string, int> d = x" the comma
        // is accepted because angle is 1, the scan stops at "=", and m_at is set to d. For "a.b =
        // c" the token before the name is a dot, so m_at stays and the full path is kept.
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
                // Narrowing m_end keeps Expr inside the condition. The tokens up to and including
                // the keyword are then dropped and the rest is run as a statement, with m_vbIf
                // raised meanwhile because what it assigns may not happen. A "then" at the very
                // end opens a block If and is left for the test further down.
                m_end = k;
                Expr(0);
                m_tokens.DropFront(k + 1);
                m_at = 0;
                m_end = m_tokens.size();
                ++m_vbIf;
                RunVb();
                --m_vbIf;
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
            // In "Sub Run(ByVal cmd As String, n)" cmd follows ByVal and n follows a comma, so
            // both are taken; As and String follow neither. Starting two after the keyword keeps q
            // - 1 in range.
            if (Is(q - 1, '(') || Is(q - 1, ',') || (q >= 1 && In(Lower(m_tokens[q - 1].text), {"byval", "byref", "optional"})))
                params.push_back(m_tokens[q].text);
        }
        if (m_pageFunctions.size() < kMaxFunctions)
            m_pageFunctions.insert(Lower(m_tokens[m_at + 1].text));
        if (m_scopes.size() < 32) {
            Scope scope;
            scope.function = Lower(m_tokens[m_at + 1].text);
            // -1 marks a scope that ends with "End Function" or "End Sub"; the scopes opened at a
            // brace start with 0. The "end" branch pops the innermost scope only when it carries
            // this mark.
            scope.depth = -1;
            for (size_t i = 0; i < params.size() && i < kMaxParams; ++i) {
                Value v;
                v.flags = kParam | kLead;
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
        if (IsWord(m_at + 1, "if") && m_vbIf > 0)
            --m_vbIf;
        if (IsWord(m_at + 1, "with"))
            m_withStartInfo = false;
        return;
    }
    // With p.StartInfo: the .FileName and .Arguments set inside are the process's.
    if (first == "with" && m_at + 1 < m_end) {
        auto target = FindVar(m_tokens[m_at + 1].text);
        // Assigned, not joined, so a new With forgets what the one before was about. The words
        // after it can still turn the flag on, as in "With p.StartInfo". The rest is then read as
        // expressions below, since "with" is in the keyword list.
        m_withStartInfo = (target != m_vars.end() && (target->second.flags & kProcessInfo));
        for (size_t k = m_at + 1; k < m_end; ++k)
            m_withStartInfo = m_withStartInfo || IsWord(k, "startinfo") || IsWord(k, "processstartinfo");
    }
    // ElseIf is not counted, since one "End If" closes the whole block.
    if (first == "if" && IsWord(m_end - 1, "then") && m_vbIf < 64)
        ++m_vbIf;   // a block If: what it assigns may not happen
    if (first == "for" && IsWord(m_at + 1, "each")) {
        size_t in = m_at + 2;
        while (in < m_end && !IsWord(in, "in"))
            ++in;
        // Exactly one token may stand between "each" and "in". "For Each x As String In list" does
        // not fit and is read as plain expressions below.
        if (in < m_end && in == m_at + 3) {
            const std::string var = m_tokens[m_at + 2].text;
            m_at = in + 1;
            Value source = Expr(0);
            Assign(var, source, false, m_at - 1);
            return;
        }
    }
    // After these keywords the rest is read as expressions, with no assignment looked for. The
    // second test takes response out again, so that "Response.Write x" reaches the call without
    // brackets below.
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
    // Looks for an "=" outside brackets: the one in "d(i) = v" is found, the one in "f(a = b)" is
    // not. Any other operator at depth 0 ends the search, since what stands before it is no
    // assignment target.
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
        // "x As String = v" gives the key x and "d(i) = v" gives d: the key ends at As or at the
        // first bracket. The words of a path are joined with dots.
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
        if (StartInfoField(key)) {
            if (value.flags & (kRequest | kControl))
                Sink(RuleId::NetRequestToProcess, value, at);
            // Called whatever the value's flags are: a value that comes from a parameter is no
            // finding by itself, but it lets a call of this function be judged by what is passed.
            ParamSink(value, kExecSink);
        }
        // Needs an object in front of the name; a plain variable called CommandText is only
        // assigned.
        if (last == "commandtext" && lowerKey != last)   // cmd.CommandText = ...
            SqlSink(value, at);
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
        // A bracket, an "=" or a stray dot after the path leaves the statement to the expression
        // loop at the end, and so does a name with nothing after it.
        if (q < m_end && !Is(q, '(') && !Is(q, '=') && !Is(q, '.')) {
            const size_t at = m_at;
            m_at = q;
            std::vector<Value> args;
            while (m_at < m_end) {
                const size_t before = m_at;
                // One Value is pushed on every turn, so an argument left out between two commas
                // still takes its place and the later ones keep their positions.
                args.push_back(Expr(0));
                if (Is(m_at, ','))
                    ++m_at;
                else if (m_at == before)
                    ++m_at;
            }
            // The object the method is called on, when it is a variable.
            Value receiver;
            // Splits at the last dot: for "a.b.Run cmd" the receiver is looked up as "a.b".
            // Without a dot Call gets a null receiver, which tells a plain function from a method.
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

} // namespace policy::detector
