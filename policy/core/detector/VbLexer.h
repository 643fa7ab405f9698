// VBScript and VB.NET: names, numbers (&H and &O too), "..." strings with "" for a quote, operators
// one character each; ' and Rem comments dropped; a line end ends the statement unless the line
// ends in " _".
#pragma once
#include "Token.h"

namespace policy::detector {

class VbLexer : public Lexer {
public:
    using Lexer::Lexer;
    void Reset() override;
    void Byte(uint8_t c) override;
    void Break() override;

private:
    enum class S : uint8_t { Code, Word, Number, String, StringQuote, Comment, Amp, HexNumber };
    void CodeByte(uint8_t c);
    void EndWord();

    S m_s = S::Code;
    bool m_statementStart = true;
    bool m_underscore = false;   // the last token was a lone "_": a line continues
};

} // namespace policy::detector
