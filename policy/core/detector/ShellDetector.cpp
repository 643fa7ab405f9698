// A stand-in that judges nothing, until the detector itself is merged.
#include "ShellDetector.h"

namespace policy {

struct ShellDetector::State {
    ScriptLanguage language = ScriptLanguage::Unknown;
};

ScriptLanguage LanguageOfType(std::string_view type)
{
    std::string folded(type);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (folded == "php" || folded == "phtml" || folded == "php3" || folded == "php4" || folded == "php5")
        return ScriptLanguage::Php;
    if (folded == "asp" || folded == "asa" || folded == "cer" || folded == "cdx")
        return ScriptLanguage::ClassicAsp;
    if (folded == "aspx" || folded == "ashx" || folded == "asmx" || folded == "ascx")
        return ScriptLanguage::AspNet;
    return ScriptLanguage::Unknown;
}

ShellDetector::ShellDetector() : m_state(new State) {}
ShellDetector::~ShellDetector() { delete m_state; }

void ShellDetector::Reset(ScriptLanguage language) { m_state->language = language; }
void ShellDetector::Feed(const void*, size_t) {}
std::optional<DetectorFinding> ShellDetector::Finish() { return std::nullopt; }

} // namespace policy
