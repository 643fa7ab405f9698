/*
 * Splits an ASP or ASP.NET page into markup and server code, one byte at a time, and passes the
 * code bytes to the listener with the language they are written in. Reset prepares a page, Byte
 * drives the state machine, and Finish must come after the last byte to release what is still held
 * back. Directives change the page language, which later blocks start from. Along the way Byte
 * records where an encoder mark, a UTF-7 code page or a Java directive stood, so m_pos must
 * describe the byte being passed in.
 */
#include "AspPage.h"

namespace policy::detector {

namespace {
// Tag and directive text past this length is dropped, but their end is still recognised, so an
// overlong tag cannot swallow the page.
constexpr size_t kMaxTag = 512;
const char kScriptClose[] = "</script";
const char kEncodedMark[] = "#@~^";

uint8_t LowerByte(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c; }
}

void AspPage::Reset(bool net) {
    m_net = net;
    m_s = S::Markup;
    m_page = net ? CodeLanguage::CSharp : CodeLanguage::VbScript;
    m_current = m_page;
    m_tag.clear();
    m_encoded = false;
    m_encodedMatch = 0;
    m_utf7 = false;
    m_java = false;
    m_close = 0;
}

// Expects text already in lower case, as m_tag is. Without a language attribute or a recognised
// value the caller's choice stands. On an ASP.NET page "vb" gives VbNet while "vbscript" still
// gives VbScript.
CodeLanguage AspPage::LanguageOf(const std::string& text, CodeLanguage otherwise) const {
    const size_t at = text.find("language");
    if (at == std::string::npos)
        return otherwise;
    size_t v = text.find_first_not_of(" \t\r\n=\"'", at + 8);
    if (v == std::string::npos)
        return otherwise;
    const std::string value = text.substr(v, 10);
    if (value.rfind("c#", 0) == 0 || value.rfind("csharp", 0) == 0 || value.rfind("cs", 0) == 0)
        return CodeLanguage::CSharp;
    if (value.rfind("j", 0) == 0)
        return CodeLanguage::JScript;
    if (value.rfind("vb", 0) == 0 || value.rfind("visualbasic", 0) == 0)
        return m_net && value.rfind("vbscript", 0) != 0 ? CodeLanguage::VbNet : CodeLanguage::VbScript;
    return otherwise;
}

void AspPage::Code(uint8_t c) { m_listener.CodeByte(m_current, c); }

void AspPage::EndCode() { m_listener.CodeEnd(m_current); }

// A page may end inside a block. A held '%' or a partial "</script" turned out to be code, so it
// is handed over before the block is closed.
void AspPage::Finish() {
    if (m_s == S::Code || m_s == S::CodePercent || m_s == S::Script || m_s == S::AllCode) {
        if (m_s == S::CodePercent)
            Code('%');
        for (size_t i = 0; i < m_close; ++i)
            Code(static_cast<uint8_t>(kScriptClose[i]));
        EndCode();
    }
    m_s = S::Markup;
}

void AspPage::Byte(uint8_t c) {
    // The script encoder's mark may stand anywhere: in a block or a <script> element.
    if (!m_encoded) {
        if (c == static_cast<uint8_t>(kEncodedMark[m_encodedMatch])) {
            if (++m_encodedMatch == 4) {
                m_encoded = true;
                // The offset is that of the fourth mark byte, so 3 less points at the '#'. The
                // first mark found is the one kept.
                m_encodedOffset = m_pos.offset - 3;
            }
        } else {
            m_encodedMatch = c == '#' ? 1 : 0;
        }
    }
    switch (m_s) {
    case S::Markup:
        if (c == '<')
            m_s = S::Lt;
        return;
    case S::Lt:
        if (c == '%') {
            m_s = S::Open;
            return;
        }
        // In "<<%" the second '<' may itself open a block, so the state stays.
        if (c == '<')
            return;
        m_tag.clear();
        m_tag.push_back(static_cast<char>(LowerByte(c)));
        m_s = S::Tag;
        return;
    case S::Tag:
        if (c != '>') {
            if (m_tag.size() < kMaxTag)
                m_tag.push_back(static_cast<char>(LowerByte(c)));
            return;
        }
        // Just a script element that runs on the server holds code for the listener. One closed
        // with "/>" has no body, so entering Script for it would read the following markup as
        // code.
        if (m_tag.rfind("script", 0) == 0 && m_tag.find("runat") != std::string::npos &&
            m_tag.find("server") != std::string::npos && m_tag.back() != '/') {
            m_current = LanguageOf(m_tag, m_page);
            m_close = 0;
            m_s = S::Script;
            return;
        }
        m_s = S::Markup;
        return;
    case S::Open:
        m_current = m_page;
        if (c == '@') {
            m_tag.clear();
            m_s = S::Directive;
        } else if (c == '#') {
            m_s = S::Binding;
        } else if (c == '-') {
            m_s = S::OpenDash;
        } else if (c == '=' || c == ':') {
            m_s = S::Code;
        } else {
            // This byte already belongs to the code, so the state is changed first and the byte is
            // read again. The '=' and ':' above are part of the opening and are not passed on.
            m_s = S::Code;
            Byte(c);
        }
        return;
    case S::OpenDash:
        if (c == '-') {
            m_dashes = 0;
            m_s = S::Comment;
            return;
        }
        m_s = S::Code;
        Code('-');
        Byte(c);
        return;
    case S::Code:
        if (c == '%')
            m_s = S::CodePercent;
        else
            Code(c);
        return;
    case S::CodePercent:
        if (c == '>') {
            EndCode();
            m_s = S::Markup;
            return;
        }
        // The '%' was an operator or the first of two. In "%%>" the first is passed on as code,
        // the second is read again and held, and the '>' then closes the block.
        Code('%');
        m_s = S::Code;
        Byte(c);
        return;
    case S::Binding:
        if (c == '%')
            m_s = S::BindingPercent;
        return;
    case S::BindingPercent:
        m_s = c == '>' ? S::Markup : c == '%' ? S::BindingPercent : S::Binding;
        return;
    case S::Comment:
        if (c == '-') {
            // For "--%>" the count reaches 2, the '%' turns it into 100 and the '>' ends the
            // comment. Other bytes set it back to 0, so a "%>" without the dashes does not end the
            // comment.
            ++m_dashes;
        } else if (c == '%' && m_dashes >= 2) {
            m_dashes = 100;   // "--%" seen
        } else if (c == '>' && m_dashes == 100) {
            m_s = S::Markup;
        } else {
            m_dashes = 0;
        }
        return;
    case S::Directive:
        if (c == '%') {
            m_s = S::DirectivePercent;
            return;
        }
        if (m_tag.size() < kMaxTag)
            m_tag.push_back(static_cast<char>(LowerByte(c)));
        return;
    case S::DirectivePercent:
        if (c != '>') {
            m_s = S::Directive;
            if (m_tag.size() < kMaxTag)
                m_tag.push_back('%');
            Byte(c);
            return;
        }
        m_page = LanguageOf(m_tag, m_page);
        m_current = m_page;
        if (const size_t cp = m_tag.find("codepage"); cp != std::string::npos && !m_utf7) {
            const size_t v = m_tag.find_first_not_of(" \t\r\n=\"'", cp + 8);
            // The character after the number must not be a digit, so 65000 matches and 650001 does
            // not.
            if (v != std::string::npos && m_tag.compare(v, 5, "65000") == 0 &&
                (v + 5 >= m_tag.size() || m_tag[v + 5] < '0' || m_tag[v + 5] > '9')) {
                m_utf7 = true;
                m_utf7Offset = m_pos.offset;
            }
        }
        if (const size_t at = m_tag.find("language"); at != std::string::npos && !m_java) {
            const size_t v = m_tag.find_first_not_of(" \t\r\n=\"'", at + 8);
            // "javascript" also begins with "java" and is an ordinary script language here, so it
            // is ruled out.
            if (v != std::string::npos && m_tag.compare(v, 4, "java") == 0 && m_tag.compare(v, 10, "javascript") != 0) {
                m_java = true;
                m_javaOffset = m_pos.offset;
                m_javaLine = m_pos.line;
            }
        }
        {
            const size_t first = m_tag.find_first_not_of(" \t\r\n");
            const std::string head = first == std::string::npos ? std::string() : m_tag.substr(first, 12);
            // After these directives the rest of the file is source code without tags. No byte
            // leads out of AllCode; Finish ends it.
            if (m_net && (head.rfind("webhandler", 0) == 0 || head.rfind("webservice", 0) == 0)) {
                m_s = S::AllCode;
                return;
            }
        }
        m_s = S::Markup;
        return;
    case S::Script:
        ScriptByte(c);
        return;
    case S::AllCode:
        Code(c);
        return;
    }
}

void AspPage::ScriptByte(uint8_t c) {
    // Bytes that match "</script" are held back, not passed on, until the 8th settles that the
    // element ends. Upper case matches too.
    if (LowerByte(c) == static_cast<uint8_t>(kScriptClose[m_close])) {
        if (++m_close == sizeof(kScriptClose) - 1) {
            EndCode();
            m_close = 0;
            m_tag.clear();
            m_s = S::Tag;   // the rest of "</script ...>"
            // The leading slash keeps the Tag state from taking this for a new script element, so
            // the next '>' leads back to markup.
            m_tag = "/script";
        }
        return;
    }
    // What looked like the start of "</script" was code.
    const size_t held = m_close;
    // For "</b" two bytes are held when 'b' fails to match, so "</" is passed on and then 'b'. A
    // '<' that breaks the match may start the real closing tag, so it is held as a new first byte.
    m_close = 0;
    for (size_t i = 0; i < held; ++i)
        Code(static_cast<uint8_t>(kScriptClose[i]));
    if (c == '<') {
        m_close = 1;
        return;
    }
    Code(c);
}

} // namespace policy::detector
