// What the lexers hand the analysis: significant tokens only (comments and white space are gone),
// string literals with their escapes undone.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace policy::detector {

enum class TokenKind : uint8_t {
    Word,       // a name or keyword
    Variable,   // PHP $name (text without the $)
    String,     // a literal's value
    Number,     // the literal as written
    Punct,      // one character of an operator or bracket
    End,        // end of a statement: ';', a line end in VB, the end of a code block
};

// A literal's text is cut at this length; `length` keeps the full one.
constexpr size_t kMaxTokenText = 64 * 1024;
// Names of variables inside a PHP "..." string kept for the analysis.
constexpr size_t kMaxInterpolated = 16;
// A statement at either cap is judged as it stands.
constexpr size_t kMaxStatementTokens = 4096;
constexpr size_t kMaxStatementBytes = 1 << 20;

struct Token {
    TokenKind kind = TokenKind::Punct;
    bool command = false;        // PHP `...`: the string is run by the shell
    char op = 0;                 // a Punct token's one byte (its text), 0 for any other: asked at every step
    uint64_t length = 0;         // full length of the literal
    uint64_t offset = 0;
    uint64_t line = 0;
    std::string text;
    std::string names;           // variables interpolated into the string, one space after each
};

struct Position {
    uint64_t offset = 0;
    uint64_t line = 1;
};

class TokenSink {
public:
    virtual ~TokenSink() = default;
    virtual void Take(Token& token) = 0;
    // A literal the lexer kept in the statement it writes into (Lexer::WriteInto), as Take() would have:
    // only looked at. Asked only of a sink that gave its lexer a statement.
    virtual void Kept(const Token& literal) { (void)literal; }
};

// The tokens of a statement. The slots and their buffers outlive the statement: the lexer writes a
// token in place (Slot()), and neither it nor the analysis moves, copies or allocates one a token.
// A slot's names are empty but in the few slots a string with variables was written to since the last
// Release(), which empties them: a lexer writes any other token without emptying them again.
class TokenList {
public:
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    size_t bytes() const { return m_bytes; }   // of the tokens' texts and names
    const Token& back() const { return m_slots[m_count - 1]; }
    const Token& operator[](size_t i) const { return m_slots[i]; }
    Token& operator[](size_t i) { return m_slots[i]; }
    void clear() {
        if (m_loose)
            Clean();
        m_count = m_bytes = 0;
    }
    void swap(TokenList& other) {
        m_slots.swap(other.m_slots);
        std::swap(m_count, other.m_count);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_loose, other.m_loose);
        std::swap(m_used, other.m_used);
        std::swap(m_made, other.m_made);
    }
    Token& Slot() {
        if (m_count == m_made) {   // a plain count: the vector's size takes a division
            m_slots.emplace_back();
            ++m_made;
        }
        return m_slots[m_count];
    }
    // The token written in Slot() is kept as it is; another is copied in.
    void push_back(Token& token) {
        m_bytes += token.text.size() + token.names.size();
        if (m_count == m_made || &token != &m_slots[m_count])
            CopyIn(token);
        m_loose = m_loose || m_slots[m_count].text.capacity() > kKeptText;
        m_used = std::max(m_used, ++m_count);
    }
    // A lexer's loop that writes many plain tokens in a row holds the list's counts in a Run of its own,
    // in registers: a token's text is stored through a char pointer, after which the compiler would read
    // every count back from memory. Closed (handed back) before anything else reads the list.
    struct Run {
        Token* from;   // the slot it was opened at
        Token* at;     // the next slot
        Token* made;   // past the last slot made
        uintptr_t full;   // the address of the slot at which the statement is full, which may be past those made
        size_t bytes;
        bool longText;
    };
    Run Open() {
        Token* const slots = m_slots.data();
        const uintptr_t full = reinterpret_cast<uintptr_t>(slots) + (kMaxStatementTokens - 1) * sizeof(Token);
        return {slots + m_count, slots + m_count, slots + m_made, full, m_bytes, false};
    }
    void Close(const Run& run) {
        m_count = static_cast<size_t>(run.at - m_slots.data());
        m_bytes = run.bytes;
        m_used = std::max(m_used, m_count);
        if (run.longText)
            m_loose = true;
    }
    // The token written at run.at kept as push_back() would, unless that fills the statement: false,
    // and nothing done, when it would reach a cap. `size`: the token's text and names, which the caller
    // knows.
    static bool Keep(Run& run, size_t size) {
        const size_t bytes = run.bytes + size;
        if (reinterpret_cast<uintptr_t>(run.at) == run.full || bytes >= kMaxStatementBytes)
            return false;
        // A text of 15 bytes or fewer fitted the room its slot had, which Release() left small.
        if (size > 15)
            run.longText = run.longText || run.at->text.capacity() > kKeptText;
        run.bytes = bytes;
        ++run.at;
        return true;
    }
    // The first n tokens dropped, the rest moved to the front.
    void DropFront(size_t n) {
        n = std::min(n, m_count);
        std::rotate(m_slots.begin(), m_slots.begin() + static_cast<long>(n), m_slots.begin() + static_cast<long>(m_count));
        m_count -= n;
    }
    // After the statement: long literals let go, so that the kept slots stay small whatever the file,
    // and names emptied.
    void Release() {
        if (m_loose)
            Clean();
        m_count = m_used = m_bytes = 0;
    }
    // The slot (one of these) has been given names.
    void Named(const Token& slot) {
        m_loose = true;
        m_used = std::max(m_used, static_cast<size_t>(&slot - m_slots.data()) + 1);
    }

private:
    [[gnu::noinline]] void CopyIn(const Token& token) {
        Token copy = token;   // may be in these slots, which Slot() may move
        m_loose = m_loose || !copy.names.empty();
        Slot() = std::move(copy);
    }
    [[gnu::noinline]] void Clean() {
        for (size_t i = 0; i < m_used; ++i) {
            if (m_slots[i].text.capacity() > kKeptText)
                std::string().swap(m_slots[i].text);
            m_slots[i].names.clear();
        }
        m_loose = false;
    }

    static constexpr size_t kKeptText = 256;
    std::vector<Token> m_slots;
    size_t m_count = 0;
    size_t m_bytes = 0;
    size_t m_used = 0;   // slots filled since the last Release()
    bool m_loose = false;   // one of them was given room for a long literal, or names
    size_t m_made = 0;   // m_slots.size()
};

// A lexer fed one byte at a time, its state carried between blocks, so that where blocks end
// changes nothing. It never fails: any bytes give some tokens.
class Lexer {
public:
    Lexer(const Position& position, TokenSink& sink) : m_pos(position), m_sink(sink) {}
    virtual ~Lexer() = default;
    virtual void Reset() = 0;
    virtual void Byte(uint8_t c) = 0;
    // The code block ends here (`%>`, `</script>`, end of file): pending tokens out, statement ends.
    virtual void Break() = 0;
    // The statement the sink gathers this lexer's tokens in: each token is written there in place.
    void WriteInto(TokenList* list) { m_list = list; }
    // A token other than a statement's end was given since this was last cleared (by the end of the code,
    // when Break() has given what was pending): asked by whoever gave the sink no say.
    bool GaveCode() const { return m_code; }
    void ClearCode() { m_code = false; }

protected:
    void Start(TokenKind kind) {
        m_token = m_list ? &m_list->Slot() : &m_none;
        m_token->kind = kind;
        m_token->command = false;
        m_token->op = 0;
        m_code = m_code || kind != TokenKind::End;
        m_token->length = 0;
        m_token->offset = m_pos.offset;
        m_token->line = m_pos.line;
        m_token->text.clear();
        m_token->names.clear();
    }
    void Add(uint8_t c) {
        ++m_token->length;
        if (m_token->text.size() < kMaxTokenText)
            m_token->text.push_back(static_cast<char>(c));
    }
    void Emit() { m_sink.Take(*m_token); }
    // The line end a heredoc's body closes with is not part of its text.
    void DropLineEnd() {
        for (const char end : {'\n', '\r'})
            if (!m_token->text.empty() && m_token->text.back() == end && m_token->length > 0) {
                m_token->text.pop_back();
                --m_token->length;
            }
    }
    // Names, variables, numbers and operators other than braces, which the sink would only keep in its
    // statement, kept there by the lexer's loop without a call, and literals too, shown to the sink by
    // Kept() (only for a sink that takes such tokens so: Analysis). Without a list, every token goes to
    // the sink: the run is full from the start, and its one token's names are emptied as a list's are.
    TokenList::Run OpenRun() {
        if (m_list)
            return m_list->Open();
        m_none.names.clear();
        return TokenList::Run{&m_none, &m_none, &m_none + 1, reinterpret_cast<uintptr_t>(&m_none), 0, false};
    }
    void GaveCodeNow() { m_code = true; }
    // A token kept in the run is code given.
    void CloseRun(const TokenList::Run& run) {
        if (m_list) {
            if (run.at != run.from)
                m_code = true;
            m_list->Close(run);
        }
    }
    [[gnu::always_inline]] Token& NextSlot(TokenList::Run& run) {
        if (run.at == run.made) {
            CloseRun(run);
            m_list->Slot();
            run = m_list->Open();
        }
        return *run.at;
    }
    void EmitPunct(uint8_t c) {
        Start(TokenKind::Punct);
        m_token->op = static_cast<char>(c);
        m_token->length = 1;
        m_token->text.push_back(static_cast<char>(c));   // empty after Start(): under the cap
        Emit();
    }
    // A statement's end, which no sink keeps, given from a token of the lexer's own: no slot is written
    // over for it.
    void EmitEnd() { EmitEnd(m_pos.offset, m_pos.line); }
    void EmitEnd(uint64_t offset, uint64_t line) {
        m_end.offset = offset;
        m_end.line = line;
        m_sink.Take(m_end);
    }
    // A brace the code loop found, given the same way: one inside an expression, which the sink keeps,
    // is copied into its statement.
    void EmitBrace(uint8_t c, uint64_t offset, uint64_t line) {
        m_brace.op = static_cast<char>(c);
        m_brace.offset = offset;
        m_brace.line = line;
        m_brace.text[0] = static_cast<char>(c);
        m_code = true;
        m_sink.Take(m_brace);
    }
    void AddName(const std::string& name) {
        if (m_token->names.size() < kMaxInterpolated * 24 && !name.empty()) {
            m_token->names += name + ' ';
            if (m_list && m_token != &m_none)
                m_list->Named(*m_token);
        }
    }

    const Position& m_pos;
    TokenSink& m_sink;
    // The token being read, in the place the sink gave; valid from Start() to the next Start().
    Token* m_token = &m_none;

private:
    TokenList* m_list = nullptr;
    bool m_code = false;
    Token m_none;   // without a list
    Token m_end{TokenKind::End, false, 0, 0, 0, 0, "", ""};
    Token m_brace{TokenKind::Punct, false, '{', 1, 0, 0, "{", ""};
};

// The classes of a byte, looked up in a table: the lexers ask at every byte.
enum : uint8_t { kWordByte = 1, kSpaceByte = 2 };
struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80)
                of[c] |= kWordByte;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0)
                of[c] |= kSpaceByte;
        }
    }
};
inline constexpr ByteClasses kByteClasses{};

inline bool IsWordByte(uint8_t c) { return kByteClasses.of[c] & kWordByte; }
inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool IsSpace(uint8_t c) { return kByteClasses.of[c] & kSpaceByte; }

} // namespace policy::detector
