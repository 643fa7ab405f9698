#include "PhpLexer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace policy::detector {

void PhpLexer::Reset() {
    m_s = S::Html;
    m_open.clear();
    m_inName = false;
    m_nameBraced = false;
    m_name.clear();
    m_hereId.clear();
}

// How many bytes come before the first of `a`, `b` or `c`; `a` is the one expected soonest (the end of
// the string or comment), so the others are looked for only before it. memchr finds each.
static size_t Until(const uint8_t* data, size_t size, uint8_t a, uint8_t b, uint8_t c) {
    if (size == 0 || data[0] == a || data[0] == b || data[0] == c)   // at the end already: no call
        return 0;
    const void* found = std::memchr(data, a, size);
    size_t n = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : size;
    if ((found = std::memchr(data, b, n)))
        n = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
    if (c != b && (found = std::memchr(data, c, n)))
        n = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
    return n;
}

// Inline in Feed(): it is asked before every byte that is not taken in a run.
[[gnu::always_inline]] inline size_t PhpLexer::SkipRun(const uint8_t* data, size_t size) {
    size_t n = 0;
    switch (m_s) {
    case S::Html: {
        const void* lt = std::memchr(data, '<', size);
        return lt ? static_cast<size_t>(static_cast<const uint8_t*>(lt) - data) : size;
    }
    case S::LineComment:
        return Until(data, size, '\n', '?', '?');
    case S::Block: {
        const void* star = std::memchr(data, '*', size);
        return star ? static_cast<size_t>(static_cast<const uint8_t*>(star) - data) : size;
    }
    case S::Code:
        while (n < size && IsSpace(data[n]))
            ++n;
        return n;
    case S::Word:
    case S::Var:
    case S::Number:
        while (n < size && IsWordByte(data[n]))
            ++n;
        break;
    case S::Single:
        n = Until(data, size, '\'', '\\', '\\');
        break;
    case S::Double:
        if (m_inName)
            return 0;
        n = Until(data, size, '"', '\\', '$');
        break;
    default:
        return 0;
    }
    if (n == 0)   // the byte that ends the run: nothing to append
        return 0;
    // The rest of a name or number, or the inside of a string: its bytes as they are, up to the cap.
    m_token->length += n;
    const size_t room = kMaxTokenText > m_token->text.size() ? kMaxTokenText - m_token->text.size() : 0;
    m_token->text.append(reinterpret_cast<const char*>(data), std::min(n, room));
    return n;
}

void PhpLexer::Break() {
    switch (m_s) {
    case S::Word: case S::Var: case S::Number: case S::Single: case S::SingleEsc: case S::Double:
    case S::DoubleEsc: case S::DoubleCode: case S::Backtick: case S::HereBody:
        EndName();
        Emit();
        break;
    default:
        break;
    }
    m_s = S::Html;
    EmitEnd();
}

void PhpLexer::EndName() {
    if (m_inName) {
        AddName(m_name);
        m_inName = false;
        m_nameBraced = false;
        m_name.clear();
    }
}

void PhpLexer::NameByte(uint8_t c) {
    if (m_inName) {
        if (IsWordByte(c) && m_name.size() < 64) {
            m_name.push_back(static_cast<char>(c));
            return;
        }
        if (c == '{' && m_name.empty() && !m_nameBraced) {   // "${name}"
            m_nameBraced = true;
            return;
        }
        EndName();
    }
}

void PhpLexer::Byte(uint8_t c) {
    switch (m_s) {
    case S::Html:
        if (c == '<')
            m_s = S::HtmlLt;
        return;
    case S::HtmlLt:
        if (c == '?') {
            m_s = S::HtmlOpen;
            m_open.clear();
        } else if (c == 's' || c == 'S') {
            m_s = S::HtmlTag;
            m_open = "s";
        } else if (c != '<') {
            m_s = S::Html;
        }
        return;
    case S::HtmlTag:
        // <script language="php">: the old long form of the open tag.
        if (c == '>') {
            m_s = m_open.rfind("script", 0) == 0 && m_open.find("php") != std::string::npos ? S::Code : S::Html;
            return;
        }
        if (m_open.size() < 64)
            m_open.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c));
        else
            m_s = S::Html;
        return;
    case S::HtmlOpen: {
        // "<?php", "<?=", "<?" then anything but "xml".
        if (m_open.empty() && c == '=') {
            m_s = S::Code;
            return;
        }
        const std::string next = m_open + static_cast<char>(c | 0x20);
        if (std::string_view("php").substr(0, next.size()) == next || std::string_view("xml").substr(0, next.size()) == next) {
            m_open = next;
            if (m_open == "php")
                m_s = S::Code;
            else if (m_open == "xml")
                m_s = S::Html;
            return;
        }
        m_s = S::Code;
        for (char held : m_open)
            CodeByte(static_cast<uint8_t>(held));
        CodeByte(c);
        return;
    }
    default:
        break;
    }
    CodeByte(c);
}

void PhpLexer::CodeByte(uint8_t c) { CodeByteInline(c); }

[[gnu::always_inline]] inline void PhpLexer::CodeByteInline(uint8_t c) {
    switch (m_s) {
    case S::Word:
        if (IsWordByte(c)) {
            Add(c);
            return;
        }
        Emit();
        m_s = S::Code;
        break;
    case S::Var:
        if (IsWordByte(c)) {
            Add(c);
            return;
        }
        Emit();
        m_s = S::Code;
        break;
    case S::Dollar:
        if (IsWordByte(c) && !IsDigit(c)) {
            Start(TokenKind::Variable);
            Add(c);
            m_s = S::Var;
            return;
        }
        EmitPunct('$');
        m_s = S::Code;
        break;
    case S::Number:
        if (IsWordByte(c)) {
            Add(c);
            return;
        }
        Emit();
        m_s = S::Code;
        break;
    case S::Single:
        if (c == '\\') {
            m_s = S::SingleEsc;
        } else if (c == '\'') {
            Emit();
            m_s = S::Code;
        } else {
            Add(c);
        }
        return;
    case S::SingleEsc:
        if (c != '\\' && c != '\'')
            Add('\\');
        Add(c);
        m_s = S::Single;
        return;
    case S::Double:
    case S::DoubleCode:
    case S::DoubleEsc:
        DoubleByte(c, '"');
        return;
    case S::Backtick:
        DoubleByte(c, '`');
        return;
    case S::LineComment:
        if (c == '\n')
            m_s = S::Code;
        else if (c == '?')
            m_s = S::LineCommentQ;
        return;
    case S::LineCommentQ:
        if (c == '>') {
            m_s = S::Html;
            EmitEnd();
        } else {
            m_s = c == '\n' ? S::Code : c == '?' ? S::LineCommentQ : S::LineComment;
        }
        return;
    case S::Block:
        if (c == '*')
            m_s = S::BlockStar;
        return;
    case S::BlockStar:
        if (c == '/')
            m_s = S::Code;
        else if (c != '*')
            m_s = S::Block;
        return;
    case S::Slash:
        if (c == '/') {
            m_s = S::LineComment;
            return;
        }
        if (c == '*') {
            m_s = S::Block;
            return;
        }
        EmitPunct('/');
        m_s = S::Code;
        break;
    case S::Question:
        if (c == '>') {
            m_s = S::Html;
            EmitEnd();
            return;
        }
        EmitPunct('?');
        m_s = S::Code;
        break;
    case S::Lt1:
        if (c == '<') {
            m_s = S::Lt2;
            return;
        }
        EmitPunct('<');
        m_s = S::Code;
        break;
    case S::Lt2:
        if (c == '<') {
            m_s = S::HereHead;
            m_hereId.clear();
            m_nowdoc = false;
            m_hereHeadDone = false;
            return;
        }
        EmitPunct('<');
        EmitPunct('<');
        m_s = S::Code;
        break;
    case S::HereHead:
        if (!m_hereHeadDone) {
            if (c == '\'' && m_hereId.empty()) {
                m_nowdoc = true;
            } else if (IsWordByte(c) && m_hereId.size() < 64) {
                m_hereId.push_back(static_cast<char>(c));
            } else if (c == '\n' || (!m_hereId.empty() && c != '\'' && c != '"')) {
                m_hereHeadDone = true;
            }
            if (!m_hereHeadDone || c != '\n')
                return;
        }
        if (c == '\n') {
            if (m_hereId.empty()) {   // not a heredoc after all
                m_s = S::Code;
                return;
            }
            Start(TokenKind::String);
            m_s = S::HereBody;
            m_lineStart = true;
            m_hereEscape = false;
            m_lineHead.clear();
            m_lineHeadBytes = 0;
        }
        return;
    case S::HereBody:
        HereByte(c);
        return;
    default:
        break;
    }

    // Code: the start of a token.
    if (IsSpace(c))
        return;
    if (IsDigit(c)) {
        Start(TokenKind::Number);
        Add(c);
        m_s = S::Number;
    } else if (IsWordByte(c)) {
        Start(TokenKind::Word);
        Add(c);
        m_s = S::Word;
    } else if (c == '$') {
        m_s = S::Dollar;
    } else if (c == '\'') {
        Start(TokenKind::String);
        m_s = S::Single;
    } else if (c == '"') {
        Start(TokenKind::String);
        m_s = S::Double;
    } else if (c == '`') {
        Start(TokenKind::String);
        m_token->command = true;
        m_s = S::Backtick;
    } else if (c == '#') {
        m_s = S::LineComment;
    } else if (c == '/') {
        m_s = S::Slash;
    } else if (c == '?') {
        m_s = S::Question;
    } else if (c == '<') {
        m_s = S::Lt1;
    } else if (c == ';') {
        EmitEnd();
    } else {
        EmitPunct(c);
    }
}

void PhpLexer::EscapeEnd() {
    if (m_escKind == 'u') {
        uint32_t v = m_escValue;
        if (v < 0x80) {
            Add(static_cast<uint8_t>(v));
        } else if (v < 0x800) {
            Add(static_cast<uint8_t>(0xC0 | (v >> 6)));
            Add(static_cast<uint8_t>(0x80 | (v & 0x3F)));
        } else {
            Add(static_cast<uint8_t>(0xE0 | ((v >> 12) & 0x0F)));
            Add(static_cast<uint8_t>(0x80 | ((v >> 6) & 0x3F)));
            Add(static_cast<uint8_t>(0x80 | (v & 0x3F)));
        }
    } else {
        Add(static_cast<uint8_t>(m_escValue & 0xFF));
    }
}

static int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c |= 0x20;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void PhpLexer::DoubleByte(uint8_t c, uint8_t quote) {
    if (m_s == S::DoubleEsc) {
        if (m_escKind == 0) {
            m_escValue = 0;
            m_escCount = 0;
            switch (c) {
            case 'n': Add('\n'); break;
            case 't': Add('\t'); break;
            case 'r': Add('\r'); break;
            case 'v': Add('\v'); break;
            case 'f': Add('\f'); break;
            case 'e': Add(0x1B); break;
            case 'x': case 'X': m_escKind = 'x'; return;
            case 'u': m_escKind = 'U'; return;
            default:
                if (c >= '0' && c <= '7') {
                    m_escKind = 'o';
                    m_escValue = c - '0';
                    m_escCount = 1;
                    return;
                }
                if (c != '\\' && c != '$' && c != quote)
                    Add('\\');
                Add(c);
                break;
            }
            m_s = quote == '`' ? S::Backtick : S::Double;
            return;
        }
        const S back = quote == '`' ? S::Backtick : S::Double;
        if (m_escKind == 'x') {
            const int h = HexValue(c);
            if (h >= 0 && m_escCount < 2) {
                m_escValue = m_escValue * 16 + h;
                ++m_escCount;
                if (m_escCount == 2) {
                    EscapeEnd();
                    m_escKind = 0;
                    m_s = back;
                }
                return;
            }
            if (m_escCount == 0) {
                Add('\\');
                Add('x');
            } else {
                EscapeEnd();
            }
        } else if (m_escKind == 'o') {
            if (c >= '0' && c <= '7' && m_escCount < 3) {
                m_escValue = m_escValue * 8 + (c - '0');
                ++m_escCount;
                if (m_escCount == 3) {
                    EscapeEnd();
                    m_escKind = 0;
                    m_s = back;
                }
                return;
            }
            EscapeEnd();
        } else if (m_escKind == 'U') {
            if (c == '{') {
                m_escKind = 'u';
                return;
            }
            Add('\\');
            Add('u');
        } else if (m_escKind == 'u') {
            const int h = HexValue(c);
            if (h >= 0 && m_escCount < 6) {
                m_escValue = m_escValue * 16 + h;
                ++m_escCount;
                return;
            }
            EscapeEnd();
            m_escKind = 0;
            m_s = back;
            if (c == '}')
                return;
        }
        m_escKind = 0;
        m_s = back;
        // The byte after a short escape is an ordinary one.
    }
    NameByte(c);
    if (c == '\\') {
        m_s = S::DoubleEsc;
        m_escKind = 0;
        return;
    }
    if (c == quote) {
        EndName();
        Emit();
        m_s = S::Code;
        return;
    }
    if (c == '$') {
        m_inName = true;
        m_name.clear();
    }
    Add(c);
}

void PhpLexer::HereByte(uint8_t c) {
    // The body ends at a line that starts (after blanks) with the identifier and then a non-name byte.
    if (m_lineStart) {
        if ((c == ' ' || c == '\t') && m_lineHead.empty()) {
            ++m_lineHeadBytes;
            return;
        }
        if (m_lineHead.size() < m_hereId.size() && c == static_cast<uint8_t>(m_hereId[m_lineHead.size()])) {
            m_lineHead.push_back(static_cast<char>(c));
            return;
        }
        if (m_lineHead.size() == m_hereId.size() && !IsWordByte(c)) {
            EndName();
            DropLineEnd();
            Emit();
            m_s = S::Code;
            CodeByte(c);
            return;
        }
        // An ordinary line: what was held back is text.
        m_lineStart = false;
        for (size_t i = 0; i < m_lineHeadBytes; ++i)
            Add(' ');
        for (char h : m_lineHead)
            Add(static_cast<uint8_t>(h));
        m_lineHead.clear();
        m_lineHeadBytes = 0;
    }
    if (!m_nowdoc) {
        NameByte(c);
        // As in "...": \$ is a dollar sign that starts no variable, and \\ one backslash.
        if (m_hereEscape) {
            m_hereEscape = false;
            if (c == '$' || c == '\\') {
                Add(c);
                return;
            }
            Add('\\');
        } else if (c == '\\') {
            m_hereEscape = true;
            return;
        }
        if (c == '$') {
            m_inName = true;
            m_name.clear();
        }
    }
    Add(c);
    if (c == '\n')
        m_lineStart = true;
}

size_t PhpLexer::Skip(const uint8_t* data, size_t size) { return SkipRun(data, size); }

// Where the name that goes on at `from` ends, before `end`: sixteen bytes at a time while sixteen are there.
static inline const uint8_t* NameEnd(const uint8_t* from, const uint8_t* end) {
    const uint8_t* p = from;
#if defined(__SSE2__)
    // SSE2 only, which every x86-64 has. Bytes biased so that a signed compare tests a range:
    // a letter (either case), a digit, '_', or any byte from 0x80 (its own top bit).
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i toLetter = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i toDigit = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i digits = _mm_set1_epi8(static_cast<char>(-128 + 10));
    const __m128i under = _mm_set1_epi8('_');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(x, lower), toLetter), letters);
        const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(x, toDigit), digits);
        const __m128i name = _mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(_mm_cmpeq_epi8(x, under), x));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFF;
        if (other)
            return p + __builtin_ctz(other);
        p += 16;
    }
#endif
    while (p < end && IsWordByte(*p))
        ++p;
    return p;
}

// The inside of a literal opened by `quote` that closes within `size` bytes with neither `stop` nor a
// backslash before its close: its length, and its line ends added to `lines`; size when there is none
// such (the state machine reads it). One pass over the bytes for the close, the escapes and the lines.
static inline size_t PlainLiteral(const uint8_t* inside, size_t size, uint8_t quote, uint8_t stop, uint64_t& lines) {
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi8(static_cast<char>(quote));
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i other = _mm_set1_epi8(static_cast<char>(stop));
    const __m128i lineEnd = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + at));
        const unsigned close = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, q)));
        const unsigned undo = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmpeq_epi8(x, other))));
        unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lineEnd)));
        if (close) {
            const unsigned before = (close & (0u - close)) - 1;
            if (undo & before)
                return size;
            for (ends &= before; ends; ends &= ends - 1)
                ++lines;
            return at + static_cast<size_t>(__builtin_ctz(close));
        }
        if (undo)
            return size;
        for (; ends; ends &= ends - 1)
            ++lines;
    }
#endif
    uint64_t found = 0;
    for (; at < size; ++at) {
        const uint8_t c = inside[at];
        if (c == quote) {
            lines += found;
            return at;
        }
        if (c == '\\' || c == stop)
            return size;
        found += c == '\n';
    }
    return size;
}

// n bytes, from sizeof(Word) to twice that, copied as two words that overlap in the middle.
template <typename Word>
static inline void CopyOverlapping(char* to, const uint8_t* from, size_t n) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// A name's bytes copied: most are short, copied in two overlapping words rather than by a call.
static inline void CopyName(char* to, const uint8_t* from, size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        CopyOverlapping<uint64_t>(to, from, n);
    } else if (n >= 4) {
        CopyOverlapping<uint32_t>(to, from, n);
    } else {
        to[0] = static_cast<char>(from[0]);   // a name has one byte at least
        to[n / 2] = static_cast<char>(from[n / 2]);
        to[n - 1] = static_cast<char>(from[n - 1]);
    }
}

// Where the spaces and tabs that indent a line starting at `from` end, before `end`.
static inline const uint8_t* IndentEnd(const uint8_t* from, const uint8_t* end) {
    const uint8_t* p = from;
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned blank = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')))));
        return p + __builtin_ctz(~blank);
    }
#endif
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

// A slot's text made the n bytes at `from` (n >= 1): written over in place when it had room, shortened
// without a call; only a text that grows goes through the library.
[[gnu::always_inline]] static inline void WriteText(std::string& text, const uint8_t* from, size_t n) {
    const size_t had = text.size();
    if (had >= n) {
        CopyName(&text[0], from, n);
        if (had != n)
            text.erase(n);
        return;
    }
    if (n - had == 1) {   // one byte more: pushed, no call
        text.push_back(static_cast<char>(from[had]));
        if (had > 0)
            CopyName(&text[0], from, had);
        return;
    }
    text.clear();
    text.append(reinterpret_cast<const char*>(from), n);
}

// What a byte starts in code: the code loop's one lookup a token. The blanks come first (a line end's
// class is the 1 it adds to the line count), then the name classes, in the order of kNameKinds.
enum : uint8_t { kBlank, kLineEnd, kName, kDigit, kDollar, kQuote, kComment, kStop, kEnd, kBrace, kOperator };
struct CodeClasses {
    uint8_t of[256] = {};
    constexpr CodeClasses() {
        for (int c = 0; c < 256; ++c) {
            const uint8_t byte = kByteClasses.of[c];
            of[c] = byte & kSpaceByte ? kBlank : c >= '0' && c <= '9' ? kDigit : byte & kWordByte ? kName : kOperator;
        }
        Set("\n", kLineEnd);
        Set("$", kDollar);
        Set("'\"", kQuote);
        Set("#/", kComment);
        Set("`?<", kStop);
        Set(";", kEnd);
        Set("{}", kBrace);
    }
    constexpr void Set(const char* bytes, uint8_t cls) {
        for (; *bytes; ++bytes)
            of[static_cast<uint8_t>(*bytes)] = cls;
    }
};
inline constexpr CodeClasses kCodeClasses{};
constexpr TokenKind kNameKinds[] = {TokenKind::Word, TokenKind::Word, TokenKind::Word, TokenKind::Number, TokenKind::Variable};

// Code between literals and comments, token by token in one loop: blanks, names, variables, numbers
// and operators of one byte, without the state switches of a byte at a time. Stops before a byte the
// state machine must see (a quote, '#', '/', '?', '<', a '$' not followed by a name); a name cut by the
// block's end goes on in its state.
size_t PhpLexer::CodeRun(const uint8_t* data, size_t size, Position& position) {
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    // The offset of the byte at p is origin + p.
    const uint64_t origin = position.offset - reinterpret_cast<uintptr_t>(data);
    const auto offsetOf = [origin](const uint8_t* at) { return origin + reinterpret_cast<uintptr_t>(at); };
    uint64_t line = position.line;
    TokenList::Run run = OpenRun();
    // A plain token written at the run's slot kept there (true), or handed to the sink when that would
    // fill the statement.
    const auto keep = [&](Token& t, size_t size) {
        if (TokenList::Keep(run, size))
            return true;
        GaveCodeNow();
        CloseRun(run);
        m_token = &t;
        position.offset = t.offset;
        position.line = line;
        Emit();
        run = OpenRun();
        return false;
    };
    while (p < end) {
        const uint8_t c = *p;
        const uint8_t cls = kCodeClasses.of[c];
        if (cls <= kLineEnd) {
            ++p;
            if (cls == kLineEnd) {
                ++line;
                p = IndentEnd(p, end);
            }
            continue;
        }
        if (cls == kOperator) {   // the commonest token
            Token& t = NextSlot(run);
            t.kind = TokenKind::Punct;
            t.command = false;
            t.op = static_cast<char>(c);
            t.length = 1;
            t.offset = offsetOf(p);
            t.line = line;
            if (t.text.empty()) {
                t.text.push_back(static_cast<char>(c));
            } else {   // written over, shortened if need be, without a call
                t.text[0] = static_cast<char>(c);
                if (t.text.size() != 1)
                    t.text.erase(1);
            }
            keep(t, 1);
            ++p;
            continue;
        }
        if (cls <= kDollar) {
            const uint8_t* from = p;
            if (cls == kDollar) {
                if (p + 1 == end || kCodeClasses.of[p[1]] != kName)
                    break;   // '$' alone, or "$$", "${": the state machine's
                from = p + 1;
            }
            const uint8_t* const last = NameEnd(from + 1, end);
            const size_t length = static_cast<size_t>(last - from);
            Token& t = NextSlot(run);
            t.kind = kNameKinds[cls];
            t.command = false;
            t.op = 0;
            t.length = length;
            t.offset = offsetOf(from);
            t.line = line;
            const size_t kept = std::min(length, kMaxTokenText);
            WriteText(t.text, from, kept);
            p = last;
            if (last == end) {   // cut by the block's end: goes on in its state
                GaveCodeNow();
                m_token = &t;
                m_s = cls == kDollar ? S::Var : cls == kDigit ? S::Number : S::Word;
                break;
            }
            keep(t, kept);
            continue;
        }
        switch (cls) {
        case kQuote: {
            // A literal closed in this block with nothing to undo (no escape, no variable): taken whole.
            const uint8_t* const inside = p + 1;
            uint64_t lines = 0;
            const size_t n = PlainLiteral(inside, static_cast<size_t>(end - inside), c, c == '"' ? '$' : '\\', lines);
            if (inside + n == end)
                goto out;
            // Kept as a plain token is, and shown to the sink.
            Token& t = NextSlot(run);
            t.kind = TokenKind::String;
            t.command = false;
            t.op = 0;
            t.length = n;
            t.offset = offsetOf(p);
            t.line = line;
            const size_t kept = std::min(n, kMaxTokenText);
            if (kept == 0)
                t.text.clear();
            else
                WriteText(t.text, inside, kept);
            line += lines;
            p = inside + n + 1;
            if (keep(t, kept))
                m_sink.Kept(t);
            continue;
        }
        case kComment: {
            const bool comment = c == '#' || (p + 1 < end && p[1] == '/');
            if (!comment && !(p + 1 < end && p[1] == '*'))
                goto out;   // a division, or "/=": the state machine's
            // A comment that ends in this block: skipped whole, up to its line end (taken next as a
            // blank) or past its "*/". One with a '?' in its line, which may be "?>", is left to the
            // state machine.
            const uint8_t* const inside = p + (c == '#' ? 1 : 2);
            const uint8_t* stop = nullptr;
            if (comment) {
                stop = static_cast<const uint8_t*>(std::memchr(inside, '\n', static_cast<size_t>(end - inside)));
                if (!stop || std::memchr(inside, '?', static_cast<size_t>(stop - inside)))
                    goto out;
            } else {
                for (const uint8_t* q = inside + 1; q < end; ++q) {
                    if (!(q = static_cast<const uint8_t*>(std::memchr(q, '/', static_cast<size_t>(end - q)))))
                        break;
                    if (q[-1] == '*') {
                        stop = q + 1;
                        break;
                    }
                }
                if (!stop)
                    goto out;
                for (const uint8_t* q = inside; (q = static_cast<const uint8_t*>(std::memchr(q, '\n', static_cast<size_t>(stop - q)))); ++q)
                    ++line;
            }
            p = stop;
            continue;
        }
        case kEnd:
        case kBrace:
            CloseRun(run);
            if (cls == kEnd)
                EmitEnd(offsetOf(p), line);
            else
                EmitBrace(c, offsetOf(p), line);
            run = OpenRun();
            ++p;
            continue;
        default:   // kStop
            goto out;
        }
    }
out:
    CloseRun(run);
    position.offset = offsetOf(p);
    position.line = line;
    return static_cast<size_t>(p - data);
}

void PhpLexer::Feed(const uint8_t* data, size_t size, Position& position) {
    size_t i = 0;
    while (i < size) {
        if (m_s == S::Code) {
            i += CodeRun(data + i, size - i, position);
            if (i == size)
                break;
            CodeByteInline(data[i++]);   // a quote, a comment's start or the like: never a line end
            ++position.offset;
            continue;
        }
        // Markup, comments, blanks, names and the insides of strings in one step.
        const S before = m_s;
        const size_t run = SkipRun(data + i, size - i);
        if (run > 0) {
            if (before != S::Word && before != S::Var && before != S::Number) {   // names hold no line end
                const uint8_t* const end = data + i + run;
                for (const uint8_t* p = data + i; (p = static_cast<const uint8_t*>(std::memchr(p, '\n', end - p))); ++p)
                    ++position.line;
            }
            position.offset += run;
            i += run;
            continue;
        }
        const uint8_t b = data[i++];
        if (m_s > S::HtmlTag)   // in code: straight to the code's state machine
            CodeByteInline(b);
        else
            PhpLexer::Byte(b);
        ++position.offset;
        if (b == '\n')
            ++position.line;
    }
}

} // namespace policy::detector
