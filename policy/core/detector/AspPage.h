// An ASP or ASP.NET page: markup, <% %> blocks, <script runat="server"> blocks and directives. The
// code goes to the lexer of its language; data binding (<%# %>) and server comments (<%-- --%>) are
// dropped; after a WebHandler or WebService directive the rest of the file is code. A page encoded
// with the script encoder (#@~^) is noted.
#pragma once
#include "Token.h"

#include <string>

namespace policy::detector {

enum class CodeLanguage : uint8_t { VbScript, JScript, CSharp, VbNet };

class AspPageListener {
public:
    virtual ~AspPageListener() = default;
    virtual void CodeByte(CodeLanguage language, uint8_t c) = 0;
    virtual void CodeEnd(CodeLanguage language) = 0;
};

class AspPage {
public:
    AspPage(const Position& position, AspPageListener& listener) : m_pos(position), m_listener(listener) {}
    void Reset(bool net);
    void Byte(uint8_t c);
    void Finish();
    bool Encoded() const { return m_encoded; }
    uint64_t EncodedOffset() const { return m_encodedOffset; }
    // A directive declared the page UTF-7 (codepage 65000).
    bool Utf7() const { return m_utf7; }
    uint64_t Utf7Offset() const { return m_utf7Offset; }
    // A directive declared the page's language Java: a JSP page.
    bool Java() const { return m_java; }
    uint64_t JavaOffset() const { return m_javaOffset; }
    uint64_t JavaLine() const { return m_javaLine; }

private:
    enum class S : uint8_t { Markup, Lt, Tag, Open, OpenDash, Code, CodePercent, Binding, BindingPercent, Comment,
                             Directive, DirectivePercent, Script, AllCode };
    void Code(uint8_t c);
    void EndCode();
    CodeLanguage LanguageOf(const std::string& lowerText, CodeLanguage otherwise) const;
    void ScriptByte(uint8_t c);

    const Position& m_pos;
    AspPageListener& m_listener;
    bool m_net = false;
    S m_s = S::Markup;
    CodeLanguage m_page = CodeLanguage::VbScript;
    CodeLanguage m_current = CodeLanguage::VbScript;
    std::string m_tag;          // a tag or directive being read, lower case, cut
    uint32_t m_dashes = 0;      // "--%>" at the end of a server comment
    size_t m_close = 0;         // how much of "</script" matched
    bool m_encoded = false;
    uint64_t m_encodedOffset = 0;
    uint32_t m_encodedMatch = 0;
    bool m_utf7 = false;
    uint64_t m_utf7Offset = 0;
    bool m_java = false;
    uint64_t m_javaOffset = 0;
    uint64_t m_javaLine = 0;
};

} // namespace policy::detector
