/*
 * Reads a file block by block and feeds the same bytes to the keyword stream and, for a known
 * script language, to the detector. ContentJudges holds the stream, detector and buffer between
 * files, so ScanFile resets the first two before the first block. A failed open or read returns
 * early, with unreadable set and neither result filled in.
 */
#include "ScanFile.h"

#include "PathText.h"

#include <algorithm>

namespace policy {

// A block size of 0 is raised to 1: an empty buffer could bring in nothing, and a read of 0 bytes
// ends the loop.
ContentJudges::ContentJudges(const KeywordSet& keywords, std::unique_ptr<ContentDetector> detector, size_t blockSize)
    : m_keywords(keywords), m_stream(keywords), m_detector(std::move(detector)), m_buffer(std::max<size_t>(blockSize, 1))
{
}

ContentJudges::ContentJudges(const Engine& engine, size_t blockSize)
    : ContentJudges(engine.Keywords(),
                    engine.Detector() == DetectorSetting::Off ? nullptr : std::make_unique<WebShellDetector>(), blockSize)
{
}

namespace {

std::string_view TypeOfPath(std::string_view path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string_view type;
    if (!FileTypeOf(slash == std::string_view::npos ? path : path.substr(slash + 1), type))
        return {};
    return type;
}

} // namespace

ScriptLanguage LanguageOfPath(std::string_view path)
{
    const std::string_view type = TypeOfPath(path);
    return type.empty() ? ScriptLanguage::Unknown : LanguageOfType(type);
}

FileContent ScanFile(FileSystem& files, const std::string& path, ScriptLanguage language, ContentJudges& judges, bool both)
{
    FileContent content;
    const bool keywords = judges.m_keywords.CanMatch();
    ContentDetector* detector = language != ScriptLanguage::Unknown ? judges.m_detector.get() : nullptr;
    if (!keywords && !detector)
        return content;
    std::unique_ptr<FileReader> reader = files.Open(path);
    if (!reader) {
        content.unreadable = true;
        return content;
    }
    judges.m_stream.Reset();
    if (detector)
        detector->Reset(language, TypeOfPath(path));
    bool matched = false;
    for (;;) {
        const long long got = reader->Read(judges.m_buffer.data(), judges.m_buffer.size());
        if (got < 0) {
            content.unreadable = true;
            return content;
        }
        if (got == 0)
            break;
        const size_t size = static_cast<size_t>(got);
        content.bytes += size;
        // After a match the stream is fed no more, so with both set the detector reads on alone.
        if (keywords && !matched)
            matched = judges.m_stream.Feed(judges.m_buffer.data(), size);
        if (detector)
            detector->Feed(judges.m_buffer.data(), size);
        // The keyword decides: the detector's verdict would change nothing.
        if (matched && !both)
            break;
    }
    content.keyword = judges.m_stream.Match();
    // A detector stopped early by a keyword has seen part of the file, so it is not asked for a
    // finding.
    if (detector && !(matched && !both))
        content.finding = detector->Finish();
    return content;
}

} // namespace policy
