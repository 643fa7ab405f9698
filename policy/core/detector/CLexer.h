// JScript, C# and JScript.NET: names, numbers, '...' and "..." strings with escapes undone
// (\x, \u, octal), C# @"..." strings, operators one character each; // and /* */ comments and
// regular-expression literals dropped.
#pragma once
#include "Token.h"

namespace policy::detector {

class CLexer : public Lexer {
public:
    using Lexer::Lexer;
    void Reset() override;
    void Byte(uint8_t c) override;
    void Break() override;

private:
    enum class S : uint8_t {
        Code, Word, Number, String, StringEsc, Verbatim, VerbatimQuote, At, Slash, LineComment, Block,
        BlockStar, Regex, RegexEsc, RegexClass,
    };
    void CodeByte(uint8_t c);
    void Escape(uint8_t c);
    void EscapeEnd();
    // Whether a '/' here starts a regular expression rather than a division.
    bool RegexAllowed() const;

    S m_s = S::Code;
    uint8_t m_quote = 0;
    uint8_t m_escKind = 0;
    uint32_t m_escValue = 0;
    uint32_t m_escCount = 0;
    TokenKind m_lastKind = TokenKind::End;
    uint8_t m_lastPunct = 0;
};

} // namespace policy::detector
