/*
 * Maps a file type to a script language and runs one page at a time through lexing and analysis to
 * at most one finding. A caller goes through Reset(), Feed() for each block, then Finish(), which
 * closes the run. PHP bytes go straight to the PHP lexer, whose sink is the analysis. Other pages
 * go byte by byte to the page parser, which calls back with the code it finds; that code passes
 * through the VB or C lexer and Take() into the same analysis. The lexers share one position and
 * write their tokens directly into the analysis's statement slots. When the analysis finds
 * nothing, Finish() tries a few checks on the page as a whole.
 */
#include "ShellDetector.h"

#include "Analysis.h"
#include "AspPage.h"
#include "CLexer.h"
#include "Fold.h"
#include "PhpLexer.h"
#include "RemoteAdmin.h"
#include "VbLexer.h"

#include <cstring>

namespace policy {

using namespace detector;

// One leading dot is dropped and case is ignored, so ".PHP5" becomes "php5" and gives Php. An
// empty or unlisted type gives Unknown, for which Feed() and Finish() do nothing.
ScriptLanguage LanguageOfType(std::string_view type) {
    std::string t = Lower(type);
    if (!t.empty() && t[0] == '.')
        t.erase(0, 1);
    for (const char* php : {"php", "php3", "php4", "php5", "php7", "phtml", "pht", "phps", "inc"})
        if (t == php)
            return ScriptLanguage::Php;
    for (const char* asp : {"asp", "asa", "cer", "cdx"})
        if (t == asp)
            return ScriptLanguage::ClassicAsp;
    for (const char* net : {"aspx", "ashx", "asmx", "ascx", "asax", "master", "svc", "soap", "rem", "axd"})
        if (t == net)
            return ScriptLanguage::AspNet;
    return ScriptLanguage::Unknown;
}

// The page's code goes to the lexer of its language; the analysis is told which dialect it reads.
struct ShellDetector::State : AspPageListener, TokenSink {
    // The PHP lexer hands its tokens to the analysis directly: a PHP page is read in one dialect.
    State() : page(position, *this), php(position, analysis), vb(position, *this), c(position, *this) {
        php.WriteInto(&analysis.Slots(Dialect::Php));
        vb.WriteInto(&analysis.Slots(Dialect::Vb));
        c.WriteInto(&analysis.Slots(Dialect::C));
    }

    // `current` is set before the byte goes in, because the lexer may complete a token during
    // Byte() and Take() then reads `current` to choose the dialect.
    void CodeByte(CodeLanguage language, uint8_t byte) override {
        Lexer& lexer = LexerOf(language);
        current = language;
        lexer.Byte(byte);
    }
    // Break() gives out pending tokens, so `current` must already name the language they belong
    // to.
    void CodeEnd(CodeLanguage language) override {
        current = language;
        LexerOf(language).Break();
    }
    // Reached from the VB and C lexers only. The dialect is set again for each token, since one
    // page can mix languages, and it must split them as LexerOf() does: the VB lexer has written
    // its token into the Dialect::Vb slots, the C lexer into those of Dialect::C.
    void Take(Token& token) override {
        sawCode = sawCode || token.kind != TokenKind::End;
        analysis.SetDialect(language == ScriptLanguage::Php ? Dialect::Php
                            : current == CodeLanguage::VbScript || current == CodeLanguage::VbNet ? Dialect::Vb
                                                                                                  : Dialect::C);
        // C# is ASP.NET whatever the page's name says.
        if (language == ScriptLanguage::ClassicAsp && current == CodeLanguage::CSharp)
            analysis.ReadAsNet();
        analysis.Take(token);
    }
    Lexer& LexerOf(CodeLanguage language) {
        return language == CodeLanguage::VbScript || language == CodeLanguage::VbNet ? static_cast<Lexer&>(vb)
                                                                                      : static_cast<Lexer&>(c);
    }

    ScriptLanguage language = ScriptLanguage::Unknown;
    bool phpPage = false;      // typed as a page PHP runs (.php, .phtml), not an include (.inc)
    std::string head;          // the first kHead bytes of a PHP page
    std::string firstLine;     // up to its first 128 bytes
    bool firstLineDone = false;
    bool sawCode = false;      // the lexer gave a token: the page has code of its language (PHP: php.GaveCode())
    CodeLanguage current = CodeLanguage::VbScript;
    Position position;
    Analysis analysis;   // before the lexers, which write into its statements
    AspPage page;
    PhpLexer php;
    VbLexer vb;
    CLexer c;
};

ShellDetector::ShellDetector() : m_state(new State) {}

ShellDetector::~ShellDetector() { delete m_state; }

namespace {

constexpr size_t kHead = 4096;

// Narrower than LanguageOfType(): "phps" and "inc" are read as PHP but give false here, as does an
// empty type, and that turns off the check for another server's page in Finish().
bool PhpPageType(std::string_view type) {
    const std::string t = Lower(type);
    for (const char* page : {"php", "php3", "php4", "php5", "php7", "phtml", "pht"})
        if (t == page)
            return true;
    return false;
}

} // namespace

void ShellDetector::Reset(ScriptLanguage language, std::string_view type) {
    State& s = *m_state;
    s.language = language;
    s.phpPage = language == ScriptLanguage::Php && PhpPageType(type);
    s.head.clear();
    s.firstLine.clear();
    s.firstLineDone = false;
    s.sawCode = false;
    // Assigned in place, because the lexers keep a reference to this object.
    s.position = Position();
    s.page.Reset(language == ScriptLanguage::AspNet);
    s.php.Reset();
    // The lexer's record of having given code is cleared apart from its Reset(); left set, it
    // would make Finish() count the last page's code as this one's.
    s.php.ClearCode();
    s.vb.Reset();
    s.c.Reset();
    s.analysis.Reset(language);
}

void ShellDetector::Feed(const void* data, size_t size) {
    State& s = *m_state;
    if (s.language == ScriptLanguage::Unknown)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The head fills up across blocks: after 3000 bytes, a second block of 3000 adds only 1096.
    if (s.phpPage && s.head.size() < kHead)
        s.head.append(static_cast<const char*>(data), std::min(size, kHead - s.head.size()));
    // Also carried across blocks: it stops at the first line feed or, on a longer line, at the
    // 129th byte, with 128 kept.
    for (size_t i = 0; i < size && !s.firstLineDone; ++i) {
        if (bytes[i] == '\n' || s.firstLine.size() >= 128)
            s.firstLineDone = true;
        else
            s.firstLine.push_back(static_cast<char>(bytes[i]));
    }
    if (s.language == ScriptLanguage::Php) {
        s.php.Feed(bytes, size, s.position);
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        s.page.Byte(b);
        // The position moves only after the byte is handled, so a token started by it gets that
        // byte's own zero-based offset, and a line feed still belongs to the line it ends.
        ++s.position.offset;
        if (b == '\n')
            ++s.position.line;
    }
}

std::optional<DetectorFinding> ShellDetector::Finish() {
    State& s = *m_state;
    if (s.language == ScriptLanguage::Unknown)
        return std::nullopt;
    // Pending tokens must be out before the analysis finishes, and before GaveCode() is asked
    // below. PHP tokens bypass Take(), so `sawCode` learns of them only there.
    if (s.language == ScriptLanguage::Php)
        s.php.Break();
    else
        s.page.Finish();
    s.analysis.Finish();
    s.sawCode = s.sawCode || s.php.GaveCode();
    std::optional<Finding> found = s.analysis.Result();
    // From here on each check runs only while nothing is found, so the analysis's result wins,
    // then the earlier check. This one needs a PHP file that gave no code token at all.
    if (!found && s.language == ScriptLanguage::Php && !s.sawCode && ForeignInterpreter(s.firstLine)) {
        Finding f;
        f.rule = RuleId::PhpForeignScript;
        f.chain.push_back({1, s.firstLine.substr(0, 64)});
        found = f;
    }
    if (!found && s.phpPage && !s.sawCode && ForeignServerPage(s.head)) {
        Finding f;
        f.rule = RuleId::PhpForeignServerPage;
        f.offset = s.head.find("<%");
        f.chain.push_back({1, "<% %> code of another server, no PHP code"});
        found = f;
    }
    if (!found && s.language != ScriptLanguage::Php && s.page.Encoded()) {
        Finding f;
        f.rule = RuleId::AspEncodedScript;
        f.offset = s.page.EncodedOffset();
        found = f;
    }
    if (!found && s.language != ScriptLanguage::Php && s.page.Utf7()) {
        Finding f;
        f.rule = RuleId::AspUtf7Page;
        f.offset = s.page.Utf7Offset();
        f.chain.push_back({0, "the page is declared UTF-7 (codepage 65000)"});
        found = f;
    }
    if (!found && s.language != ScriptLanguage::Php && s.page.Java()) {
        Finding f;
        f.rule = RuleId::AspForeignServerPage;
        f.offset = s.page.JavaOffset();
        f.chain.push_back({s.page.JavaLine(), "the page's directive declares Java: a JSP page"});
        found = f;
    }
    // Ends the run: until the next Reset(), Feed() ignores its data and another Finish() gives
    // nullopt.
    s.language = ScriptLanguage::Unknown;
    if (!found)
        return std::nullopt;
    const Rule& rule = RuleOf(found->rule);
    DetectorFinding out;
    out.rule = rule.name;
    out.family = rule.family;
    out.offset = found->offset;
    out.chain = std::move(found->chain);
    return out;
}

} // namespace policy
