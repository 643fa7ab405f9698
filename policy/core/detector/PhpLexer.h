// PHP: markup outside <?php ... ?>, then names, $variables, numbers, strings (single, double,
// backtick, heredoc and nowdoc, escapes undone), operators one character each; comments dropped.
#pragma once
#include "Token.h"

namespace policy::detector {

class PhpLexer : public Lexer {
public:
    using Lexer::Lexer;
    void Reset() override;
    void Byte(uint8_t c) override;
    void Break() override;
    // How many of the next bytes leave the state as it is (markup, a comment, blanks, the rest of a
    // name, the inside of a string), taken in at once; 0 when the next byte must go through Byte().
    size_t Skip(const uint8_t* data, size_t size);
    // A block of the file, `position` (the one this lexer was made with) kept up to date.
    void Feed(const uint8_t* data, size_t size, Position& position);

private:
    enum class S : uint8_t {   // the markup states first: Feed() tells code by the order
        Html, HtmlLt, HtmlOpen, HtmlTag, Code, Word, Var, Dollar, Number, Single, SingleEsc, Double, DoubleEsc,
        DoubleCode, Backtick, LineComment, LineCommentQ, Block, BlockStar, Slash, Question, Lt1, Lt2,
        HereHead, HereBody,
    };
    size_t SkipRun(const uint8_t* data, size_t size);
    size_t CodeRun(const uint8_t* data, size_t size, Position& position);
    void CodeByte(uint8_t c);
    void CodeByteInline(uint8_t c);
    void DoubleByte(uint8_t c, uint8_t quote);
    void EscapeEnd();
    void NameByte(uint8_t c);
    void EndName();
    void HereByte(uint8_t c);

    S m_s = S::Html;
    std::string m_open;       // letters after "<?"
    // An escape in "...": 'x' hex, 'o' octal, 'u' \u{...}, or 0 while deciding.
    uint8_t m_escKind = 0;
    uint32_t m_escValue = 0;
    uint32_t m_escCount = 0;
    // A $name inside "..." being read.
    bool m_inName = false;
    bool m_nameBraced = false;   // the name is written ${name}
    std::string m_name;
    // Heredoc.
    std::string m_hereId;
    bool m_nowdoc = false;
    bool m_hereHeadDone = false;
    bool m_lineStart = true;
    std::string m_lineHead;    // the current line of the body up to the identifier's length
    size_t m_lineHeadBytes = 0;
    bool m_hereEscape = false;   // the body's last byte was a backslash not yet written
};

} // namespace policy::detector
