// Expressions: operators, primaries, array items and member paths, folded to values that carry marks.
#include "AnalysisParts.h"
#include "NameLists.h"

#include "Fold.h"
#include "PhpLexer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstring>

namespace policy::detector {

namespace {

// What PHP's ++ makes of letters and digits; nothing for other text.
std::optional<std::string> NextText(std::string text) {
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;   // a number: counted as a number
    for (size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        if (c == 'z' || c == 'Z' || c == '9') {
            c = c == '9' ? '0' : static_cast<char>(c - 25);
            if (i == 0)
                text.insert(text.begin(), c == '0' ? '1' : c);
            continue;
        }
        ++c;
        break;
    }
    return text;
}

// The first `end` bytes of `text` end in a search engine's "ip:" operator (not a word such as "zip:").
bool EndsInIpOperator(std::string_view text, size_t end) {
    if (end < 3 || end > text.size())
        return false;
    if ((text[end - 3] | 0x20) != 'i' || (text[end - 2] | 0x20) != 'p' || text[end - 1] != ':')
        return false;
    const unsigned char before = end > 3 ? static_cast<unsigned char>(text[end - 4]) : ' ';
    return !std::isalnum(before) && before != '_';
}

} // namespace

using namespace analysis;

// `text` is `lower` in any ASCII case.
static bool SameWord(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] | 0x20 : text[i]) != lower[i])
            return false;
    return true;
}

std::vector<Value> Analysis::Args(uint8_t close, int depth) {
    std::vector<Value> args;
    if (!m_spareArgs.empty()) {   // a list let go by an earlier call, with its room
        args = std::move(m_spareArgs.back());
        m_spareArgs.pop_back();
    }
    while (m_at < m_end && !Is(m_at, static_cast<char>(close))) {
        const size_t before = m_at;
        Value v = Expr(depth + 1);
        if (args.empty())
            args.reserve(4);   // one allocation for the usual few arguments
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
        Value second;   // the value after "=>"
        const Value* item = &first;
        // The key is written out only for the items kept.
        const long long position = next;
        bool named = false;
        std::string key;
        const bool colon = m_dialect == Dialect::C && Is(m_at, ':') && !Is(m_at + 1, ':');
        if ((Is(m_at, '=') && Is(m_at + 1, '>')) || colon) {
            if (colon && !first.known && m_at > before && m_tokens[before].kind == TokenKind::Word) {
                first = Known(m_tokens[before].text);
            }
            m_at += colon ? 1 : 2;
            second = Expr(depth + 1);
            item = &second;
            if (first.known) {
                key = first.text.substr(0, 64);
                named = true;
            }
            if (first.number)
                next = *first.number + 1;
            // array($_GET['x'] => '') hands the visitor's text on as a key: callbacks that compare keys get it.
            if (first.flags & kRequest)
                Merge(list, first);
        } else {
            ++next;
        }
        if (named && item->known && std::string_view(key) == "options" && m_dialect == Dialect::Php) {
            const std::string callback = Lower(item->text);
            if (IsPhpCodeSink(callback) || IsPhpExecSink(callback))
                list.flags |= kSinkOption;
        }
        if (item->known && list.items().size() < 256 && item->text.size() <= 256)
            list.AddItem(named ? std::move(key) : std::to_string(position), item->text);
        else
            list.flags |= kPartList;
        list.flags |= first.flags & kPreload;   // array('LD_PRELOAD' => ...)
        Merge(list, *item);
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

// list($a, $b) = ... or [$a, $b] = ..., m_at at the '=': each variable takes its item of a list whose items
// are known and written in order, and may take any of the values otherwise.
Value Analysis::Destructure(size_t from, size_t to, int depth) {
    ++m_at;
    Value value = Expr(depth + 1);
    Value each = value;
    each.known = false;
    each.text.clear();
    each.ClearItems();
    each.flags &= ~kList;
    bool keyed = false;
    for (size_t q = from; q + 1 < to && !keyed; ++q)
        keyed = Is(q, '=') && Is(q + 1, '>');
    size_t position = 0;
    int nested = 0;
    for (size_t q = from; q < to; ++q) {
        if (Is(q, '(') || Is(q, '['))
            ++nested;
        else if (Is(q, ')') || Is(q, ']'))
            --nested;
        else if (nested == 0 && Is(q, ','))
            ++position;
        else if (m_tokens[q].kind == TokenKind::Variable) {
            // Items written in order without keys are kept under their positions: the item is the one there.
            const auto& items = value.items();
            const bool known = !keyed && nested == 0 && position < items.size() && items[position].first == std::to_string(position);
            Assign("$" + m_tokens[q].text, known ? Known(items[position].second, kBuilt) : each, false, q);
        }
    }
    return value;
}

Value Analysis::Expr(int depth) {
    // One value returned on every path, so that it is built in the caller's place rather than moved there.
    Value v = depth > kMaxDepth ? Value() : Binary(1, depth);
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
        return v;
    }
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
            std::vector<std::string> either;   // the constants it may be: $f = $x ? 'assert' : 'trim'
            if (a.known && a.text.size() <= 64)
                either.push_back(a.text);
            if (Is(m_at, ':') && !Is(m_at + 1, ':')) {
                ++m_at;
                Value b = Expr(depth + 1);
                Merge(u, b);
                if (b.known && b.text.size() <= 64)
                    either.push_back(b.text);
            }
            if (!either.empty())
                u.SetAlternatives(std::move(either));
            v = std::move(u);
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

// In place: the left operand becomes the result, neither moved nor dropped at each operator.
void Analysis::Apply(char op, Value& v, const Value& r) {
    v.ClearAlternatives();   // another value now
    const bool concat = op == '.' || (op == '+' && m_dialect != Dialect::Php && !(v.number && r.number));
    if (concat) {
        const bool known = v.known && r.known && v.text.size() + r.text.size() <= kMaxTokenText;
        // What a text starts with stays what it started with.
        // A stream wrapper in front ("compress.zlib://" . $path) still opens the path that follows.
        const bool lead = (v.flags & kLead) || ((r.flags & kLead) && v.known && (v.text.empty() || IsWrapperPrefix(v.text)));
        // Led by a literal ('on_' . $action), not by a piece folded out of something else.
        const bool head = (v.known && !v.text.empty() && !(v.flags & kBuilt)) || (v.flags & kConstHead);
        const bool tail = (r.flags & kTail) || (r.known && r.text.empty() && (v.flags & kTail));
        // "dir/" . $_FILES['f']['name']: the visitor names the whole file, its type too.
        auto endsInSeparator = [](const Value& x) {
            return x.known ? !x.text.empty() && (x.text.back() == '/' || x.text.back() == '\\')
                           : (x.flags & kSeparatorEnd) != 0;
        };
        const bool rEmpty = r.known && r.text.empty();
        const bool separator = rEmpty ? endsInSeparator(v) : endsInSeparator(r);
        const bool whole = rEmpty ? (v.flags & kWholeName) != 0
                                  : (r.flags & kTail) && (endsInSeparator(v) || (r.flags & kWholeName));
        const bool script = rEmpty ? (v.known ? IsScriptName(v.text) : (v.flags & kScriptEnd) != 0)
                                   : r.known ? IsScriptName(r.text) : (r.flags & kScriptEnd) != 0;
        const bool ipQuery = (r.flags & kRequest) && v.known && EndsInIpOperator(v.text, v.text.size());
        Merge(v, r);
        if (ipQuery)
            v.flags |= kIpQuery;
        v.flags = lead ? v.flags | kLead : v.flags & ~kLead;
        v.flags = head ? v.flags | kConstHead : v.flags & ~kConstHead;
        v.flags = tail ? v.flags | kTail : v.flags & ~kTail;
        v.flags = script ? v.flags | kScriptEnd : v.flags & ~kScriptEnd;
        v.flags = separator ? v.flags | kSeparatorEnd : v.flags & ~kSeparatorEnd;
        v.flags = whole && tail ? v.flags | kWholeName : v.flags & ~kWholeName;
        v.known = known;
        // Appended in place: a long chain of pieces is not copied again at each one.
        if (known)
            v.text += r.text;
        else
            v.text.clear();
        v.number.reset();
        v.flags |= kBuilt;
        return;
    }
    // Comparisons and logic give a truth value, which carries nothing; of known values, it is known.
    if (op == '<' || op == '>' || op == '=') {
        if (v.known && r.known && (op != '=' || m_lastCompareEqual)) {
            const bool less = v.number && r.number ? *v.number < *r.number : v.text < r.text;
            const bool equal = v.number && r.number ? *v.number == *r.number : v.text == r.text;
            const bool truth = op == '<' ? less : op == '>' ? (!less && !equal) : equal;
            v = Known(truth ? "1" : "");
            v.number = truth ? 1 : 0;
            return;
        }
        v = Value();
        return;
    }
    if (op == 'L' || op == '!') {
        v = Value();
        return;
    }
    // VBScript's & between two strings in a page read as C#: the text it means.
    if (m_dialect == Dialect::C && op == '&' && v.known && r.known && !v.number && !r.number)
        return Apply('.', v, r);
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
        return;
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
        v = Known(std::to_string(n));
        v.number = n;
        return;
    }
    Merge(v, r);
    v.known = false;
    v.text.clear();
    v.number.reset();
}

// The bytes an operator between two operands may start with (PeekOp()'s cases); any other punctuation ends
// the operand chain without a look.
static constexpr struct OperatorBytes {
    bool of[256] = {};
    constexpr OperatorBytes() {
        for (const char c : {'|', '&', '^', '=', '!', '<', '>', '+', '-', '.', '*', '/', '%'})
            of[static_cast<uint8_t>(c)] = true;
    }
} kOperatorBytes{};

Value Analysis::Binary(int minLevel, int depth) {
    // A variable, a literal, a number or a name other than "not" and "new" has no unary operator in
    // front: straight to the primary.
    const bool plain = m_at < m_end && m_tokens[m_at].kind != TokenKind::Punct &&
                       (m_tokens[m_at].kind != TokenKind::Word || m_tokens[m_at].text.size() != 3 ||
                        (!IsWord(m_at, "not") && !IsWord(m_at, "new")));
    Value v = plain ? Primary(depth) : Unary(depth);
    for (;;) {
        // Most operands are followed by ')', ',', ';' or the like: no operator, asked without a call.
        if (m_at >= m_end || (m_tokens[m_at].kind == TokenKind::Word ? false
                              : !kOperatorBytes.of[static_cast<uint8_t>(m_tokens[m_at].op)]))
            break;
        const Op op = PeekOp();
        if (op.level == 0 || op.level < minLevel)
            break;
        // "==" or "===" (PeekOp()'s only '=' operators of two or three tokens): the last operator read,
        // which the right operand's own operators overwrite before Apply() asks.
        m_lastCompareEqual = op.kind == '=' && op.length >= 2;
        m_at += op.length;
        Value r = Binary(op.level + 1, depth + 1);
        Apply(op.kind, v, r);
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
        // ++$i, --$i: a counter.
        if ((c == '+' || c == '-') && Is(m_at + 1, c) && m_at + 2 < m_end && m_tokens[m_at + 2].kind == TokenKind::Variable &&
            m_dialect == Dialect::Php) {
            std::string name = "$" + m_tokens[m_at + 2].text;
            m_at += 3;
            Assign(name, Value(), false, m_at - 1);
            Value v = Lookup(name, m_at - 1);
            if (PostfixMayFollow())
                Postfix(v, std::move(name), depth);
            return v;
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
            if (PostfixMayFollow())
                Postfix(v, std::string(), depth);
            return v;
        }
    }
    if (t.kind == TokenKind::Word) {
        if (IsWord(m_at, "not")) {
            ++m_at;
            Unary(depth);
            return {};
        }
        if (IsWord(m_at, "new")) {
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
            // An object built from request data is ordinary; only the marks of known classes stay, and a
            // reader over the data is the data (new StringReader(Request["x"])).
            const std::string_view made = std::string_view(path).substr(path.rfind('.') == std::string::npos ? 0 : path.rfind('.') + 1);
            if (!(object.flags & (kProcessInfo | kShellObject)) &&
                !(m_language == ScriptLanguage::AspNet && In(Lower(made), {"stringreader", "xmltextreader", "memorystream"})))
                object.flags &= ~(kRequest | kControl);
            if (PostfixMayFollow())
                Postfix(object, std::string(), depth);
            return object;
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
        // The first 256 bytes: every literal is looked at.
        const size_t shown = std::min<size_t>(t.text.size(), 256);
        const std::string_view head = std::string_view(t.text).substr(0, shown);
        if (m_dialect == Dialect::Php && StartsWith(t.text, "LD_PRELOAD"))
            v.flags |= kPreload;
        if (NamesShell(head)) {
            v.flags |= kShellText;
            if (shown != 3)   // "cmd" alone is a word of many pages
                m_shellText = true;
        }
        // A search for the sites on one address ("ip:$target") and a search engine's address.
        if (m_dialect == Dialect::Php && shown > 3 && head[2] == ':') {
            if (!t.names.empty() && (head[0] | 0x20) == 'i' && (head[1] | 0x20) == 'p' && head[3] != ' ' && !m_ipSearchAt)
                m_ipSearchAt = t.offset + 1, m_ipSearchLine = t.line;
        } else if (shown > 20 && (head[0] | 0x20) == 'h' && (head[3] | 0x20) == 'p' && !m_searchEngine &&
                   m_dialect == Dialect::Php) {
            const std::string lower = Lower(head);
            m_searchEngine = lower.find("bing.com/search") != std::string::npos ||
                             lower.find("google.com/search") != std::string::npos;
        }
        if (!t.names.empty()) {
            size_t start = 0;
            bool lead = false;
            uint32_t firstFlags = 0;   // what the first variable read gave, asked again below
            bool firstKnown = false;
            std::string var;
            // The known texts of the variables, while every one read so far is known: "$a$b" of two constants.
            bool allKnown = true;
            std::vector<std::string> names, values;
            while (start < t.names.size()) {
                const size_t space = t.names.find(' ', start);
                if (space == std::string::npos)
                    break;
                var.assign(1, '$');
                var.append(t.names, start, space - start);
                Value n = Lookup(var, at);
                allKnown = allKnown && n.known && !(n.flags & kTaint) && n.text.size() <= kMaxKnownText;
                if (allKnown) {
                    names.emplace_back(var, 1);
                    values.push_back(n.text);
                }
                // Only the variable the text starts with leads it: "$dir/$name" is under $dir.
                if (start == 0) {
                    lead = !t.text.empty() && (t.text[0] == '$' || t.text[0] == '{') && (n.flags & kLead);
                    firstFlags = n.flags;
                    firstKnown = n.known;
                }
                if (n.flags & kRequest) {
                    const size_t where = t.text.find(var);
                    if (where != std::string::npos &&
                        (EndsInIpOperator(t.text, where) || (where > 0 && t.text[where - 1] == '{' && EndsInIpOperator(t.text, where - 1))))
                        v.flags |= kIpQuery;
                }
                Merge(v, n);
                start = space + 1;
            }
            // "$a" of an array written out is the text "Array": the first letter of names built by counting.
            // With one name, that name was the first read above.
            const std::string_view only(t.names.data(), t.names.size() - 1);
            const std::string_view text = t.text;
            if (t.names.find(' ') == only.size() &&
                ((text.size() == only.size() + 1 && text[0] == '$' && text.substr(1) == only) ||
                 (text.size() == only.size() + 3 && text.substr(0, 2) == "{$" && text.back() == '}' &&
                  text.substr(2, only.size()) == only))) {
                if ((firstFlags & kList) && !firstKnown && !(firstFlags & kTaint)) {
                    Value array = Known("Array", kBuilt);
                    if (PostfixMayFollow())
                        Postfix(array, std::string(), depth);
                    return array;
                }
            }
            v.flags = lead ? v.flags | kLead : v.flags & ~kLead;
            v.flags &= ~(kTail | kWholeName | kSeparatorEnd);
            // Text around the variables: the value is built, not the variable itself.
            if (t.text.size() != t.names.size())
                v.flags |= kBuilt;
            if (allKnown && !names.empty())
                if (std::optional<std::string> text = Interpolate(t.text, names, values); text && text->size() <= kMaxKnownText) {
                    v.known = true;
                    v.text = std::move(*text);
                    v.flags |= kBuilt;
                }
        }
        if (t.command && m_dialect == Dialect::Php) {
            m_process = true;
            // `$line` read from a socket or a fetched page runs as shell_exec() would.
            if (v.flags & (kRemote | kSocket)) {
                Sink(m_socket ? RuleId::PhpSocketShell : RuleId::PhpRemoteCode, v, at);
                return {};
            }
            UnsetSink(RuleId::PhpRequestGlobalToSink, v, at, false);
            if (v.flags & (kRequest | kControl))
                Sink(RuleId::PhpRequestToExec, v, at);
            ParamSink(v, kExecSink);
            return {};
        }
        if (PostfixMayFollow())
            Postfix(v, std::string(), depth);
        return v;
    }
    case TokenKind::Number: {
        ++m_at;
        Value v;
        v.known = true;
        v.number = ShortDecimal(t.text);
        if (v.number) {
            v.text = t.text;
            return v;
        }
        // Written another way (0x1F, 017): the text of its value, 31 or 15; one not read keeps its own.
        v.number = NumberOf(t.text);
        if (v.number)
            v.text = std::to_string(*v.number);
        else
            v.text = t.text;
        return v;
    }
    case TokenKind::Variable: {
        ++m_at;
        const std::string_view name = DollarName(t.text);
        // "$x = ..." reads nothing of what $x held: its value is not copied for nothing.
        const bool assigned = Is(m_at, '=') && !Is(m_at + 1, '=') && !Is(m_at + 1, '>');
        Value v = assigned ? Value() : Lookup(name, at);
        // Only a postfix chain keeps the name: a string of its own.
        if (PostfixMayFollow())
            Postfix(v, std::string(name), depth);
        return v;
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
                std::string key = "$" + name.text;
                Value v = Lookup(key, at);
                if (PostfixMayFollow())
                    Postfix(v, std::move(key), depth);
                return v;
            }
            if (name.flags & kNamesRequest) {
                Value v = Source("$$", at, kRequest);
                if (PostfixMayFollow())
                    Postfix(v, std::string(), depth);
                return v;
            }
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
            if (PostfixMayFollow())
                Postfix(v, std::string(), depth);
            return v;
        }
        if (c == '[') {
            ++m_at;
            const size_t from = m_at;
            Value v = Items(']', depth);
            if (m_dialect == Dialect::Php && Is(m_at, '=') && !Is(m_at + 1, '=') && !Is(m_at + 1, '>'))
                return Destructure(from, m_at, depth);   // [$a, $b] = ...
            if (PostfixMayFollow())
                Postfix(v, std::string(), depth);
            return v;
        }
        if (c == '{' && m_dialect == Dialect::C) {
            ++m_at;
            return Items('}', depth);
        }
        ++m_at;
        return {};
    }
    case TokenKind::Word: {
        // Lower-cased on the stack and compared with literals without a library call; the words asked
        // about here are short, and a longer one is none of them.
        char lowered[32];
        const size_t shown = t.text.size() <= sizeof lowered ? t.text.size() : 0;
        const std::string_view w = LowerInto(lowered, std::string_view(t.text).substr(0, shown));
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
                const size_t from = m_at;
                Value items = Items(')', depth);
                if (w == "list" && Is(m_at, '=') && !Is(m_at + 1, '=') && !Is(m_at + 1, '>'))
                    return Destructure(from, m_at, depth);
                if (PostfixMayFollow())
                    Postfix(items, std::string(), depth);
                return items;
            }
            static const NameSet includes{"include", "include_once", "require", "require_once"};
            static const NameSet statements{"echo", "print", "return", "clone",
                                            "yield", "throw", "case", "global", "static", "const", "var", "public", "private",
                                            "protected", "final", "abstract", "else", "do", "try", "goto"};
            if (includes.Has(w)) {
                m_includes = m_includes || m_scopes.empty();   // a function's include sets its own locals
                Value path = Expr(depth + 1);
                if ((path.flags & kRequest) && (path.flags & kLead))
                    Sink(RuleId::PhpRequestToInclude, path, at);
                else if (path.known && Lower(path.text.substr(0, 11)) == "php://input")   // the request's body
                    Sink(RuleId::PhpRequestToInclude, Named(path, at), at);
                else if (path.known && IsUrl(path.text))
                    Sink(RuleId::PhpRemoteCode, Named(path, at), at);
                else if (path.known && HiddenCodeFile(path.text))
                    Sink(RuleId::PhpIncludesDataFile, Named(path, at), at);
                return {};
            }
            if (statements.Has(w)) {
                // A page function that returns a code or command function's name: what its callers call.
                if (w == "return" && m_dialect == Dialect::Php && !m_scopes.empty() && !m_scopes.back().function.empty()) {
                    const Value returned = Expr(depth + 1);
                    if ((returned.flags & kRequest) && !(returned.flags & (kViaCall | kParam)) && m_requestReturns.size() < 64) {
                        Value& kept = m_requestReturns[m_scopes.back().function];
                        kept.flags |= returned.flags & (kRequest | kLead);
                        if (kept.chain.empty())
                            kept.chain = returned.chain;
                    }
                    if (returned.known && returned.text.size() < 32 && m_sinkNames.size() < 64) {
                        const std::string name = Lower(returned.text);
                        if (IsPhpCodeSink(name) || IsPhpExecSink(name))
                            m_sinkNames.emplace(m_scopes.back().function, returned.text);
                    }
                    return {};
                }
                // Text fetched from another server written out as the page.
                if ((w == "echo" || w == "print") && !m_fetchedShown && m_dialect == Dialect::Php) {
                    const Value shown = Expr(depth + 1);
                    if ((shown.flags & kFetched) || (!shown.call().empty() && m_laterShown.size() < 32)) {
                        Finding f;
                        f.rule = RuleId::PhpBotCloaking;
                        f.offset = t.offset;
                        f.chain = shown.chain;
                        KeepChain(f.chain, StepAt(at));
                        if (shown.flags & kFetched)
                            m_fetchedShown = std::move(f);
                        else
                            m_laterShown.emplace_back(shown.call(), std::move(f));
                    }
                    return {};
                }
                return {};
            }
            if (w == "as")
                return {};
        }
        Value v;
        Postfix(v, t.text, depth);
        return v;
    }
    case TokenKind::End:
        ++m_at;
        return {};
    }
    ++m_at;
    return {};
}

// A keyword followed by a bracketed condition: if, elseif, while, switch, for. PHP's keywords are in any
// case; C# and JScript keep theirs in lower case (their If() may be a method of the page).
static bool IsControlKeyword(std::string_view word, bool anyCase) {
    if (word.size() < 2 || word.size() > 6)
        return false;
    char lowered[8];
    const std::string_view w = anyCase ? LowerInto(lowered, word) : word;
    return w == "if" || w == "elseif" || w == "while" || w == "switch" || w == "for";
}

// K::NAME, self::NAME: a class constant of known text, or nothing.
const std::string* Analysis::ClassConstant(const std::string& path) const {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return nullptr;
    const size_t slash = path.rfind('\\', dot);
    std::string key = Lower(path.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash == std::string::npos ? 0 : slash + 1)));
    if (key == "self" || key == "static")
        key = m_class;
    key += path.substr(dot);
    auto defined = m_constants.find(key);
    return defined != m_constants.end() ? &defined->second : nullptr;
}

// In place: `base` becomes what the postfix chain gives, neither moved nor dropped at each level.
void Analysis::Postfix(Value& base, std::string path, int depth) {
    // Where the name read last began: a call is reported there.
    const size_t from = m_at > 0 ? m_at - 1 : 0;
    // A bare name in `path` with no value yet: a function to call, a constant, a VB or C variable.
    bool bare = !path.empty() && path[0] != '$';
    std::optional<Value> receiver;   // made only for a method call
    // Asked at every end of a postfix chain; most paths are not bare.
    auto resolveBare = [&]() {
        bare = false;
        if (m_dialect == Dialect::Php) {
            if (path.find('.') == std::string::npos && !SameWord(path, "true") && !SameWord(path, "false") &&
                !SameWord(path, "null")) {
                // The one constant of a path's text: '/' or '\\', a separator either way.
                base = Known(In(path, {"DIRECTORY_SEPARATOR"}) ? "/" : path);
                if (!m_constants.empty())
                    if (auto defined = m_constants.find(path); defined != m_constants.end())
                        base.text = defined->second;
                return;
            }
            base = Value();
            if (!m_constants.empty())
                if (const std::string* text = ClassConstant(path))
                    base = Known(*text);
            return;
        }
        base = Lookup(path, m_at ? m_at - 1 : 0);
        const std::string lower = Lower(path);
        if (!base.flags && !base.known && In(lower, {"eval", "execute", "executeglobal"}))
            base = Known(lower);   // the function itself, kept to be called later
        // JScript's eval handed on as a value (return eval, x = eval): called later under another name.
        if (m_dialect == Dialect::C && lower == "eval" && !Is(m_at, '(') && !Is(m_at, ':'))
            Report(RuleId::AspEvalAlias, m_at ? m_at - 1 : 0, {StepAt(m_at ? m_at - 1 : 0)});
        if (lower == "sockettype.raw" || lower == "system.net.sockets.sockettype.raw")
            Report(RuleId::NetSocketShell, m_at ? m_at - 1 : 0, {StepAt(m_at ? m_at - 1 : 0)});
    };
    while (m_at < m_end) {
        const size_t at = m_at;
        if (Is(m_at, '[') || (m_dialect == Dialect::Php && Is(m_at, '{'))) {
            const char close = Is(m_at, '[') ? ']' : '}';
            if (bare)
                resolveBare();
            ++m_at;
            Value index = Is(m_at, close) ? Value() : Expr(depth + 1);
            if (Is(m_at, close))
                ++m_at;
            if (m_dialect == Dialect::Php && In(path, {"$GLOBALS"}) && index.known) {
                path = "$" + index.text;
                base = Lookup(path, at);
                base.flags &= ~kUnset;   // a global another file sets
                base.ClearUnset();
                continue;
            }
            if (m_dialect == Dialect::Php && In(path, {"$_SERVER"}) && index.known && !IsVisitorServerKey(index.text))
                base = Value();
            // this["ev" + "al"]: JScript's eval fetched by a name put together.
            if (m_dialect == Dialect::C && index.known && Lower(index.text) == "eval")
                Report(RuleId::AspEvalAlias, at, {StepAt(at)});
            if ((base.flags & kRequest) && base.origin().empty() && index.known)
                base.SetOrigin(path + "[" + index.text.substr(0, 64) + "]");
            bool item = false;
            bool appendedItem = false;   // it may be any of the items appended
            if (!path.empty()) {
                const size_t arrayEnd = path.size();
                path += '[';
                if (index.known)
                    path.append(index.text, 0, 64);
                path += ']';
                auto it = FindVar(path);
                if (it != m_vars.end() && !(base.flags & kRequest)) {
                    base = it->second;
                    item = true;
                    // $a[$i] = f($a[$i]) in a loop: any item may have been rewritten.
                    auto any = FindVar(std::string(path, 0, arrayEnd).append("[]"));
                    if (any != m_vars.end() && any != it) {
                        base.known = false;
                        base.text.clear();
                        Merge(base, any->second);
                    }
                } else if (m_appendedKnown && it == m_vars.end() && index.number && !(base.flags & kRequest)) {
                    // $a[] = 'assert'; $a[0](...): an item appended without a key, read by its number.
                    auto appended = FindVar(std::string(path, 0, arrayEnd).append("[]"));
                    if (appended != m_vars.end() && appended->second.known) {
                        base = appended->second;
                        appendedItem = true;
                    }
                }
            }
            if (!appendedItem)
                base.ClearAlternatives();
            // An item of a known string: one character.
            if (item || appendedItem) {
            } else if (base.known && index.number && *index.number >= 0 && static_cast<size_t>(*index.number) < base.text.size()) {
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
            m_at = nameAt + 1;
            // The receiver is read only by a call, right after the name or after its items. Right after
            // the name, the call's result takes the place of what is read below: the value moves.
            if (!bare && Is(m_at, '('))
                receiver = std::move(base);
            else if (!bare && (Is(m_at, '[') || (m_dialect == Dialect::Php && Is(m_at, '{'))))
                receiver = base;
            else
                receiver.reset();
            // A::$f, self::$f: the static property, kept under its own name.
            if (colons && m_dialect == Dialect::Php && n.kind == TokenKind::Variable) {
                path = "$" + n.text;
                base = Lookup(path, nameAt);
                bare = false;
                receiver.reset();
                continue;
            }
            path += '.';
            path += n.text;
            // A PHP method's name followed by its call: the call's result replaces whatever the member
            // would have read, and reading it changes nothing.
            const bool called = m_dialect == Dialect::Php && Is(m_at, '(');
            if (!bare && !called) {
                auto it = FindVar(path);
                // $o->x read outside the class: what the class's own methods set $this->x to.
                if (it == m_vars.end() && arrow && n.kind == TokenKind::Word && !StartsWith(path, "$this.") &&
                    std::count(path.begin(), path.end(), '.') == 1)
                    it = m_vars.find("$this." + n.text);
                if (it != m_vars.end()) {
                    base = it->second;
                } else if (m_dialect == Dialect::Php && StartsWith(path, "$this.") && !m_scopes.empty() &&
                           In(m_scopes.back().function, {"__destruct", "__wakeup", "__tostring", "__unserialize", "__call",
                                                         "__get", "__set", "__invoke"})) {
                    base = Value();
                    base.flags = kProperty;
                    KeepChain(base.chain, StepAt(at));
                } else if (m_dialect != Dialect::Php) {
                    Value looked = Lookup(path, at);
                    if (looked.flags)
                        base = looked;
                    else
                        base.known = false;
                } else if (!m_propertyDefaults.empty() && arrow && !(base.flags & kTaint) && m_propertyDefaults.count(n.text)) {
                    base = Known(m_propertyDefaults.find(n.text)->second);   // the class's default: public $f = 'text'
                } else {
                    base.known = false;
                }
            }
            continue;
        }
        if (Is(m_at, '(')) {
            ++m_at;
            std::vector<Value> args = Args(')', depth);
            // if (...), while (...): the condition is read for what it assigns; the keyword is no function.
            if (bare && m_dialect != Dialect::Vb && IsControlKeyword(path, m_dialect == Dialect::Php)) {
                base = Value();
                bare = false;
                path.clear();
                receiver.reset();
                SpareArgs(args);
                continue;
            }
            if (bare) {
                bare = false;
                const size_t dotAt = path.rfind('.');
                std::optional<Value> object;
                const Value* r = receiver ? &*receiver : nullptr;
                if (!r && dotAt != std::string::npos && m_dialect != Dialect::Php) {
                    object = Lookup(path.substr(0, dotAt), at);
                    r = &*object;
                }
                // A PHP function is never a variable: its name is looked up only in the other dialects.
                const bool php = m_dialect == Dialect::Php;
                auto held = php ? m_vars.end() : FindVar(path);
                std::string lowerPath = Lower(path);
                if (php && !m_functionAliases.empty())
                    if (auto alias = m_functionAliases.find(lowerPath); alias != m_functionAliases.end())
                        lowerPath = alias->second;
                // VB sets a function's result by its name: still the function, returning that value.
                Value returned;
                const bool function = m_dialect == Dialect::Vb && held != m_vars.end() && m_pageFunctions.count(lowerPath);
                if (function)
                    returned = held->second;
                if (!php && (m_decoderScopes.count(lowerPath) || m_functions.count(lowerPath) || function))
                    held = m_vars.end();
                if (held != m_vars.end() && m_dialect != Dialect::Php) {
                    if (held->second.known && held->second.text.size() < 64) {
                        // A function kept in a variable or object: obj.E(x) with E = eval.
                        const Value callee = held->second;
                        base = Call(Lower(callee.text), nullptr, args, true, from, &callee);
                    } else {
                        base = held->second;   // VB reads an array item with brackets: a(i)
                    }
                } else {
                    base = Call(lowerPath, r, args, false, from, nullptr);
                    if (returned.flags & kTaint)
                        Merge(base, returned);
                }
            } else if (!path.empty() && path.find('.') != std::string::npos) {
                base = Call(Lower(path), receiver ? &*receiver : nullptr, args, false, from, nullptr);
            } else {
                const Value callee = std::move(base);
                // $f = function ($x) { ... }; $f($c): the closure read as a function named $f.
                if (m_dialect == Dialect::Php && !callee.known && path.size() > 1 && path[0] == '$' &&
                    path.find_first_of(".[") == std::string::npos)
                    CheckUserCall(Lower(path), args, from);
                base = Call(callee.known ? Lower(callee.text) : std::string(), nullptr, args, true, from, &callee);
                // VB reads an item of what a call gave with brackets too: Request.Cookies("c")("x").
                if (m_dialect == Dialect::Vb && !callee.known && (callee.flags & kTaint))
                    Merge(base, callee);
            }
            path.clear();
            receiver.reset();
            SpareArgs(args);
            continue;
        }
        // $i++, $i--: a counter, no longer the constant it started as.
        if (m_dialect != Dialect::Vb && !path.empty() && path[0] == '$' &&
            ((Is(m_at, '+') && Is(m_at + 1, '+')) || (Is(m_at, '-') && Is(m_at + 1, '-')))) {
            m_at += 2;
            Assign(path, Value(), false, at);
            // PHP counts letters too ('A'++ is 'B', 'Az'++ is 'Ba'): names built by counting.
            if (m_dialect == Dialect::Php && Is(m_at - 2, '+') && base.known && !base.number)
                if (auto next = NextText(base.text))
                    Assign(path, Known(*next, kBuilt | (base.flags & kTaint)), false, at);
            base.known = false;
            base.number.reset();
            break;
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
                const std::string lower = m_language == ScriptLanguage::AspNet ? Lower(LastPart(path)) : std::string();
                if (m_language == ScriptLanguage::AspNet && (lower == "arguments" || lower == "filename") && StartInfoField(path)) {
                    if (value.flags & (kRequest | kControl))
                        Sink(RuleId::NetRequestToProcess, value, at);
                    ParamSink(value, kExecSink);
                }
                if (m_language == ScriptLanguage::AspNet && lower == "commandtext" && path.find('.') != std::string::npos)
                    SqlSink(value, at);
                // A statement's own assignment: nothing reads its value, so the variable takes it whole.
                if (depth == 0 && m_statementDropped) {
                    Assign(path, std::move(value), compound && (c == '.' || c == '+'), at);
                    return;
                }
                Assign(path, value, compound && (c == '.' || c == '+'), at);
                base = std::move(value);
                return;
            }
        }
        break;
    }
    if (bare)
        resolveBare();
}

} // namespace policy::detector
