// The one read of a file's content: once, in blocks, through the FileSystem, each block fed to the
// keyword matcher and to the web-shell detector. The guard, scan and explain all judge through it.
#pragma once
#include "Engine.h"
#include "FileSystem.h"
#include "KeywordStream.h"
#include "detector/ShellDetector.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace policy {

// What reads a script beside the keywords: the web-shell detector, or a test's stand-in.
class ContentDetector {
public:
    virtual ~ContentDetector() = default;
    // type: the file's type without the dot, as its name gives it.
    virtual void Reset(ScriptLanguage language, std::string_view type) = 0;
    virtual void Feed(const void* data, size_t size) = 0;
    virtual std::optional<DetectorFinding> Finish() = 0;
};

class WebShellDetector final : public ContentDetector {
public:
    void Reset(ScriptLanguage language, std::string_view type) override { m_detector.Reset(language, type); }
    void Feed(const void* data, size_t size) override { m_detector.Feed(data, size); }
    std::optional<DetectorFinding> Finish() override { return m_detector.Finish(); }

private:
    ShellDetector m_detector;
};

// What one read found.
struct FileContent {
    // The file could not be opened or a read failed before its end: nothing is known of its content,
    // and it is never taken for clean.
    bool unreadable = false;
    uint64_t bytes = 0;   // read
    std::optional<KeywordMatch> keyword;
    std::optional<DetectorFinding> finding;
};

// The matcher's state, the detector and the read buffer: one per thread, reused from file to file.
class ContentJudges {
public:
    // The engine's keywords, and the web-shell detector unless the engine's setting is off.
    explicit ContentJudges(const Engine& engine, size_t blockSize = 1 << 20);
    // detector: null when it does not read.
    ContentJudges(const KeywordSet& keywords, std::unique_ptr<ContentDetector> detector, size_t blockSize = 1 << 20);

    bool HasDetector() const { return m_detector != nullptr; }

private:
    friend FileContent ScanFile(FileSystem&, const std::string&, ScriptLanguage, ContentJudges&, bool);
    const KeywordSet& m_keywords;
    KeywordStream m_stream;
    std::unique_ptr<ContentDetector> m_detector;
    std::vector<char> m_buffer;
};

// The language the detector reads a path's file in, from its type (what follows the last dot of the
// name after the last backslash or slash).
ScriptLanguage LanguageOfPath(std::string_view path);

// Reads the file at path once. The detector reads it when there is one and the language is known.
// A keyword ends the read unless both is set, which reads on so that the detector judges too. A file
// that neither can judge (no keyword can match, no detector for its language) is not opened.
FileContent ScanFile(FileSystem& files, const std::string& path, ScriptLanguage language, ContentJudges& judges,
                     bool both = false);

} // namespace policy
