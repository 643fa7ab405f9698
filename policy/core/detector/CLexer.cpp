/*
 * Cuts source text into tokens one byte at a time, keeping its place in m_s between calls, so a
 * token may span any number of calls to Byte. CodeByte starts a token from plain code, Byte
 * extends or ends it, and Escape undoes backslash sequences inside quoted strings. A token is
 * closed by the first byte that does not belong to it, and that byte is then read as code in the
 * same call. m_lastKind and m_lastPunct remember the previous token, because a slash means
 * division after a value and a regular expression elsewhere.
 */
#include "CLexer.h"

namespace policy::detector {

// The quote and escape fields need no reset, since each is set before it is next read.
void CLexer::Reset() {
    m_s = S::Code;
    m_lastKind = TokenKind::End;
    m_lastPunct = 0;
}

// An unfinished word, number or string is still emitted; an unfinished comment or regular
// expression leaves no token. The End left in m_lastKind lets the next code open with a regular
// expression.
void CLexer::Break() {
    if (m_s == S::Word || m_s == S::Number || m_s == S::String || m_s == S::StringEsc || m_s == S::Verbatim ||
        m_s == S::VerbatimQuote)
        Emit();
    m_s = S::Code;
    EmitEnd();
    m_lastKind = TokenKind::End;
}

// In "a / b" the slash follows a word and divides; in "= /b/" it follows an operator and opens a
// pattern. Closing brackets count as the end of a value.
bool CLexer::RegexAllowed() const {
    if (m_lastKind == TokenKind::End)
        return true;
    if (m_lastKind != TokenKind::Punct)
        return false;
    return m_lastPunct != ')' && m_lastPunct != ']' && m_lastPunct != '}';
}

static int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c |= 0x20;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void CLexer::EscapeEnd() {
    const uint32_t v = m_escValue;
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
    m_escKind = 0;
    m_s = S::String;
}

// m_escKind is 0 for the byte right after the backslash. One-letter escapes finish at once; 'o',
// 'x' and 'u' keep the state at StringEsc to collect digits.
void CLexer::Escape(uint8_t c) {
    if (m_escKind == 0) {
        m_escValue = 0;
        m_escCount = 0;
        switch (c) {
        case 'n': Add('\n'); break;
        case 't': Add('\t'); break;
        case 'r': Add('\r'); break;
        case 'b': Add('\b'); break;
        case 'f': Add('\f'); break;
        case 'v': Add('\v'); break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
            m_escKind = 'o';
            m_escValue = c - '0';
            m_escCount = 1;
            return;
        case 'x': m_escKind = 'x'; return;
        case 'u': m_escKind = 'u'; return;
        case '\n': break;   // a continued line
        default: Add(c); break;
        }
        m_s = S::String;
        return;
    }
    // Octal takes up to three digits and may stop earlier: \101 is 1*64 + 0*8 + 1 = 65, "A".
    const uint32_t width = m_escKind == 'x' ? 2 : m_escKind == 'u' ? 4 : 3;
    const int digit = m_escKind == 'o' ? (c >= '0' && c <= '7' ? c - '0' : -1) : HexDigit(c);
    if (digit >= 0 && m_escCount < width) {
        m_escValue = m_escValue * (m_escKind == 'o' ? 8 : 16) + digit;
        if (++m_escCount == width)
            EscapeEnd();
        return;
    }
    if (m_escCount > 0)
        EscapeEnd();
    else {
        // No digit followed, so the letter stands for itself: "\xg" becomes "xg".
        Add(m_escKind);
        m_escKind = 0;
        m_s = S::String;
    }
    // This byte ended the escape without being part of it. The state is String again, so a closing
    // quote or a new backslash works as usual.
    Byte(c);
}

void CLexer::Byte(uint8_t c) {
    switch (m_s) {
    case S::Word:
    case S::Number:
        if (IsWordByte(c)) {
            Add(c);
            return;
        }
        m_lastKind = m_token->kind;
        Emit();
        m_s = S::Code;
        // Leaves the switch instead of returning, so the byte that ended the word reaches
        // CodeByte: in "a+b" the plus closes "a" and is a token itself.
        break;
    case S::String:
        if (c == '\\') {
            m_s = S::StringEsc;
            m_escKind = 0;
        } else if (c == m_quote) {
            Emit();
            m_lastKind = TokenKind::String;
            m_s = S::Code;
        } else if (c == '\n') {
            // A line end closes an unclosed string, so a stray quote cannot swallow the lines
            // after it.
            Emit();
            m_lastKind = TokenKind::String;
            m_s = S::Code;
        } else {
            Add(c);
        }
        return;
    case S::StringEsc:
        Escape(c);
        return;
    case S::Verbatim:
        if (c == '"')
            m_s = S::VerbatimQuote;
        else
            Add(c);
        return;
    // A second quote means one literal quote; any other byte shows that the previous quote closed
    // the string.
    case S::VerbatimQuote:
        if (c == '"') {
            Add('"');
            m_s = S::Verbatim;
            return;
        }
        Emit();
        m_lastKind = TokenKind::String;
        m_s = S::Code;
        break;
    case S::At:
        m_s = S::Code;
        if (c == '"') {
            Start(TokenKind::String);
            m_s = S::Verbatim;
            return;
        }
        if (IsWordByte(c)) {
            Start(TokenKind::Word);
            Add(c);
            m_s = S::Word;
            return;
        }
        EmitPunct('@');
        m_lastKind = TokenKind::Punct;
        m_lastPunct = '@';
        break;
    case S::Slash:
        if (c == '/') {
            m_s = S::LineComment;
            return;
        }
        if (c == '*') {
            m_s = S::Block;
            return;
        }
        if (RegexAllowed()) {
            // This byte is already the first of the pattern, so a backslash or bracket has to
            // choose its state here.
            m_s = c == '\\' ? S::RegexEsc : c == '[' ? S::RegexClass : S::Regex;
            if (c == '\n')
                m_s = S::Code;
            return;
        }
        EmitPunct('/');
        m_lastKind = TokenKind::Punct;
        m_lastPunct = '/';
        m_s = S::Code;
        break;
    case S::LineComment:
        if (c == '\n')
            m_s = S::Code;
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
    case S::Regex:
        if (c == '\\')
            m_s = S::RegexEsc;
        else if (c == '[')
            m_s = S::RegexClass;
        else if (c == '/' || c == '\n') {
            // A regular expression stands for a value.
            Start(TokenKind::Number);
            Add('0');
            Emit();
            // A slash after the pattern is now a division. Flags, as the g in /x/g, follow as a
            // word.
            m_lastKind = TokenKind::Number;
            m_s = S::Code;
        }
        return;
    case S::RegexEsc:
        m_s = S::Regex;
        return;
    // Inside [...] a slash does not end the pattern.
    case S::RegexClass:
        if (c == ']' || c == '\n')
            m_s = S::Regex;
        return;
    case S::Code:
        break;
    }
    CodeByte(c);
}

void CLexer::CodeByte(uint8_t c) {
    // Spaces leave m_lastKind alone, so "a /b" is still a division.
    if (IsSpace(c))
        return;
    if (IsDigit(c)) {
        Start(TokenKind::Number);
        Add(c);
        m_s = S::Number;
    } else if (IsWordByte(c) || c == '$') {
        Start(TokenKind::Word);
        Add(c);
        m_s = S::Word;
    } else if (c == '"' || c == '\'') {
        Start(TokenKind::String);
        m_quote = c;
        m_s = S::String;
    } else if (c == '@') {
        m_s = S::At;
    } else if (c == '/') {
        m_s = S::Slash;
    } else if (c == ';') {
        EmitEnd();
        m_lastKind = TokenKind::End;
    } else {
        EmitPunct(c);
        m_lastKind = TokenKind::Punct;
        m_lastPunct = c;
    }
}

} // namespace policy::detector
