/*
 * Cuts Basic source into tokens one byte at a time, with all state kept between calls, so a token
 * may span any number of them. Byte finishes or extends the token of the current state, and a byte
 * that ends a token without belonging to it goes on to CodeByte, which starts the next one.
 * EndWord settles what a finished word was. Break closes whatever is pending and ends the
 * statement.
 */
#include "VbLexer.h"

namespace policy::detector {

void VbLexer::Reset() {
    m_s = S::Code;
    m_statementStart = true;
    m_underscore = false;
}

void VbLexer::Break() {
    if (m_s == S::Word)
        EndWord();
    else if (m_s == S::Number || m_s == S::String || m_s == S::StringQuote || m_s == S::HexNumber)
        Emit();
    else if (m_s == S::Amp)
        EmitPunct('&');
    // EndWord may just have entered Comment for a Rem, so the state is set back after the flush,
    // not before it.
    m_s = S::Code;
    EmitEnd();
    m_statementStart = true;
    m_underscore = false;
}

void VbLexer::EndWord() {
    m_s = S::Code;
    if (m_token->text == "_") {
        // The lone underscore is held back, not emitted: only the bytes after it tell whether it
        // continues the line or is a name.
        m_underscore = true;
        return;
    }
    // Setting bit 0x20 folds the case, so 'R' (0x52) compares as 'r' (0x72). Rem counts only at
    // the start of a statement; elsewhere it is an ordinary word.
    if (m_statementStart && m_token->text.size() == 3 && (m_token->text[0] | 0x20) == 'r' &&
        (m_token->text[1] | 0x20) == 'e' && (m_token->text[2] | 0x20) == 'm') {
        m_s = S::Comment;
        return;
    }
    m_statementStart = false;
    Emit();
}

void VbLexer::Byte(uint8_t c) {
    switch (m_s) {
    case S::Word:
        if (IsWordByte(c)) {
            Add(c);
            return;
        }
        EndWord();
        // After Rem the byte belongs to the comment and is dropped, except a line end, which has
        // to pass through the Comment state to close it.
        if (m_s == S::Comment) {
            if (c == '\n')
                Byte(c);
            return;
        }
        break;
    case S::Number:
        if (IsWordByte(c) || c == '.') {
            Add(c);
            return;
        }
        Emit();
        m_s = S::Code;
        break;
    case S::HexNumber:
        if (IsWordByte(c)) {
            Add(c);
            return;
        }
        Emit();
        m_s = S::Code;
        break;
    case S::String:
        if (c == '"') {
            // This quote either closes the string or is the first of a doubled pair; the next byte
            // decides. So "a""b" gives the text a"b.
            m_s = S::StringQuote;
        } else if (c == '\n') {   // unterminated: the line ends it
            Emit();
            m_s = S::Code;
            break;
        } else {
            Add(c);
        }
        return;
    case S::StringQuote:
        if (c == '"') {
            Add('"');
            m_s = S::String;
            return;
        }
        Emit();
        m_s = S::Code;
        break;
    case S::Comment:
        if (c != '\n')
            return;
        m_s = S::Code;
        break;
    case S::Amp:
        m_s = S::Code;
        // &HFF becomes one number token that keeps its prefix. Before any other byte the & is an
        // operator, and that byte is then read as code.
        if ((c | 0x20) == 'h' || (c | 0x20) == 'o') {
            Start(TokenKind::Number);
            Add('&');
            Add(c);
            m_s = S::HexNumber;
            return;
        }
        EmitPunct('&');
        break;
    case S::Code:
        break;
    }
    CodeByte(c);
}

void VbLexer::CodeByte(uint8_t c) {
    if (c == '\n') {
        // A continued line emits no end, so the statement runs on into the next line.
        if (m_underscore) {
            m_underscore = false;
            return;
        }
        // Blank lines and lines with only a comment emit no end token, since nothing has started a
        // statement.
        if (!m_statementStart)
            EmitEnd();
        m_statementStart = true;
        return;
    }
    // Spaces leave m_underscore set, so an underscore with trailing blanks still continues the
    // line.
    if (IsSpace(c))
        return;
    if (m_underscore) {   // "_" that did not end a line is a name after all
        m_underscore = false;
        Start(TokenKind::Word);
        Add('_');
        Emit();
    }
    if (IsDigit(c)) {
        Start(TokenKind::Number);
        Add(c);
        m_s = S::Number;
    } else if (IsWordByte(c)) {
        Start(TokenKind::Word);
        Add(c);
        m_s = S::Word;
        return;   // statementStart is cleared once the word is known not to be Rem
    } else if (c == '"') {
        Start(TokenKind::String);
        m_s = S::String;
    } else if (c == '\'') {
        m_s = S::Comment;
        return;
    } else if (c == '&') {
        m_s = S::Amp;
    } else if (c == ':') {
        EmitEnd();
        m_statementStart = true;
        return;
    } else {
        EmitPunct(c);
    }
    m_statementStart = false;
}

} // namespace policy::detector
