#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace policy {

// The languages a page may be read in, from its file type ("php", "asp", "aspx", ...).
enum class ScriptLanguage { Unknown, Php, ClassicAsp, AspNet };
ScriptLanguage LanguageOfType(std::string_view type);   // type without the dot, any ASCII case

struct DetectorStep {
    uint64_t line = 0;        // 1-based line in the file
    std::string text;         // what happened there, short: "$c = $_POST['x']", "system($c)"
};

struct DetectorFinding {
    std::string rule;          // the rule's name, e.g. "php.request-to-exec"
    std::string family;        // e.g. "request-to-sink"
    uint64_t offset = 0;       // byte offset in the file where the deciding construct begins
    std::vector<DetectorStep> chain;   // source, variables it went through, sink (for explain)
};

// Reads one file in blocks of any size; bounded memory whatever the content; the finding does not
// depend on where the block boundaries fall.
class ShellDetector {
public:
    ShellDetector();
    ~ShellDetector();
    ShellDetector(const ShellDetector&) = delete;
    ShellDetector& operator=(const ShellDetector&) = delete;

    // type: the file's type without the dot ("php", "inc"), when known; a few rules need it.
    void Reset(ScriptLanguage language, std::string_view type = {});
    void Feed(const void* data, size_t size);
    // After the last block: the first finding, or nullopt (clean, or nothing to judge).
    std::optional<DetectorFinding> Finish();

private:
    struct State;
    State* m_state;   // or std::unique_ptr<State>
};

} // namespace policy
