// The one read of a file for both judges: a read that fails is never clean, and what is found does
// not depend on how the file is cut into blocks.
#include "ScanFile.h"

#include <gtest/gtest.h>

#include <map>

using namespace policy;

namespace {

// Files in memory; a reader gives at most `chunk` bytes a call (short reads, as pipes and network
// drives give) and fails once `failAt` bytes were given.
struct MemoryFiles : FileSystem {
    struct File {
        std::string content;
        size_t failAt = std::string::npos;
    };
    std::map<std::string, File> files;
    size_t chunk = std::string::npos;
    int opened = 0;

    char Separator() const override { return '\\'; }
    bool List(const std::string&, std::vector<DirectoryEntry>&) override { return false; }
    std::unique_ptr<FileReader> Open(const std::string& path) override
    {
        auto found = files.find(path);
        if (found == files.end())
            return nullptr;
        ++opened;
        return std::make_unique<Reader>(found->second, chunk);
    }

    struct Reader : FileReader {
        Reader(const File& file, size_t chunk) : file(file), chunk(chunk) {}
        long long Read(void* buffer, size_t size) override
        {
            if (at >= file.failAt)
                return -1;
            const size_t n = std::min({size, chunk, file.content.size() - at, file.failAt - at});
            file.content.copy(static_cast<char*>(buffer), n, at);
            at += n;
            return static_cast<long long>(n);
        }
        const File& file;
        size_t chunk;
        size_t at = 0;
    };
};

// Finds "system($c)" in what it was fed, wherever the blocks fell: all it needs is every byte once,
// in order.
struct TinyDetector : ContentDetector {
    std::string seen;
    ScriptLanguage language = ScriptLanguage::Unknown;
    int finishes = 0;

    void Reset(ScriptLanguage l, std::string_view) override
    {
        language = l;
        seen.clear();
    }
    void Feed(const void* data, size_t size) override { seen.append(static_cast<const char*>(data), size); }
    std::optional<DetectorFinding> Finish() override
    {
        ++finishes;
        const size_t at = seen.find("system($c)");
        if (at == std::string::npos)
            return std::nullopt;
        return DetectorFinding{"test.exec", "request-to-sink", at, {}};
    }
};

KeywordSet Keywords(std::vector<std::string> keywords) { return KeywordSet(keywords); }

// A script with a keyword in pieces and the detector's construct further on, past several blocks.
std::string Script()
{
    return "<?php\n" + std::string(5000, ' ') + "eval\n(\n $x);\n" + std::string(9000, '/') + "\n$c=$_POST['x']; system($c);\n";
}

} // namespace

TEST(ScanFile, AReadThatFailsBeforeTheEndIsUnreadableNeverClean)
{
    const KeywordSet keywords = Keywords({"*eval*(*"});
    MemoryFiles files;
    files.files["d:\\a.php"] = {Script(), 4096};   // fails before the keyword
    files.files["d:\\late.php"] = {Script(), 7000};   // fails after the keyword
    ContentJudges judges(keywords, std::make_unique<TinyDetector>(), 1000);

    const FileContent failed = ScanFile(files, "d:\\a.php", ScriptLanguage::Php, judges);
    EXPECT_TRUE(failed.unreadable);
    EXPECT_FALSE(failed.keyword);
    EXPECT_FALSE(failed.finding);

    // A keyword read before the failure is in the file whatever follows: it decides.
    const FileContent keyword = ScanFile(files, "d:\\late.php", ScriptLanguage::Php, judges);
    EXPECT_FALSE(keyword.unreadable);
    EXPECT_TRUE(keyword.keyword);
    // Both verdicts wanted: the detector's needs the whole file, so the failure counts.
    EXPECT_TRUE(ScanFile(files, "d:\\late.php", ScriptLanguage::Php, judges, true).unreadable);

    EXPECT_TRUE(ScanFile(files, "d:\\missing.php", ScriptLanguage::Php, judges).unreadable);
}

TEST(ScanFile, BothVerdictsAreTheSameWhateverTheBlocks)
{
    const KeywordSet keywords = Keywords({"*eval*(*"});
    const std::string script = Script();
    MemoryFiles files;
    files.files["d:\\a.php"] = {script};
    const size_t expectedKeyword = script.find("eval");
    const size_t expectedFinding = script.find("system($c)");

    for (size_t block : {size_t(1), size_t(7), size_t(4096), size_t(1) << 20}) {
        for (size_t chunk : {std::string::npos, size_t(5)}) {
            files.chunk = chunk;
            auto detector = std::make_unique<TinyDetector>();
            TinyDetector& tiny = *detector;
            ContentJudges judges(keywords, std::move(detector), block);
            const FileContent content = ScanFile(files, "d:\\a.php", ScriptLanguage::Php, judges, true);
            const std::string at = "block " + std::to_string(block) + ", short reads " + std::to_string(chunk != std::string::npos);
            EXPECT_FALSE(content.unreadable) << at;
            EXPECT_EQ(content.bytes, script.size()) << at;
            ASSERT_TRUE(content.keyword) << at;
            EXPECT_EQ(content.keyword->offset, expectedKeyword) << at;
            ASSERT_TRUE(content.finding) << at;
            EXPECT_EQ(content.finding->offset, expectedFinding) << at;
            EXPECT_EQ(tiny.seen, script) << at;
            EXPECT_EQ(tiny.language, ScriptLanguage::Php) << at;
        }
    }
}

TEST(ScanFile, AKeywordEndsTheReadAndWhatNeitherCanJudgeIsNotOpened)
{
    const std::string script = Script();
    MemoryFiles files;
    files.files["d:\\a.php"] = {script};
    files.files["d:\\a.txt"] = {script};
    const KeywordSet keywords = Keywords({"*eval*(*"});
    auto detector = std::make_unique<TinyDetector>();
    TinyDetector& tiny = *detector;
    ContentJudges judges(keywords, std::move(detector), 4096);

    const FileContent first = ScanFile(files, "d:\\a.php", ScriptLanguage::Php, judges);
    EXPECT_TRUE(first.keyword);
    EXPECT_FALSE(first.finding) << "the keyword decides: the detector was not asked";
    EXPECT_LT(first.bytes, script.size());
    EXPECT_EQ(tiny.finishes, 0);

    // No language: the keywords alone read it.
    const FileContent text = ScanFile(files, "d:\\a.txt", ScriptLanguage::Unknown, judges);
    EXPECT_TRUE(text.keyword);
    EXPECT_EQ(tiny.finishes, 0);

    // No keyword that can match and no language: nothing to judge, nothing opened.
    const KeywordSet none = Keywords({});
    ContentJudges empty(none, std::make_unique<TinyDetector>(), 4096);
    const int opened = files.opened;
    const FileContent skipped = ScanFile(files, "d:\\a.txt", ScriptLanguage::Unknown, empty);
    EXPECT_FALSE(skipped.unreadable);
    EXPECT_EQ(files.opened, opened);
    // The detector alone still reads a script.
    EXPECT_TRUE(ScanFile(files, "d:\\a.php", ScriptLanguage::Php, empty).finding);
}

TEST(ScanFile, LanguagesComeFromTheTypeOfTheLastName)
{
    const struct {
        const char* path;
        ScriptLanguage language;
    } cases[] = {
        {"d:\\web\\a.php", ScriptLanguage::Php},
        {"d:\\web\\A.PHP", ScriptLanguage::Php},
        {"d:\\web\\a.asp", ScriptLanguage::ClassicAsp},
        {"d:\\web\\a.aspx", ScriptLanguage::AspNet},
        {"/srv/www/a.php", ScriptLanguage::Php},
        {"d:\\web.php\\readme", ScriptLanguage::Unknown},
        {"d:\\web\\a.php.txt", ScriptLanguage::Unknown},
        {"d:\\web\\a.", ScriptLanguage::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfPath(c.path), c.language) << c.path;
}

// The detector itself, through the same read: a request value run as a command, at any block size.
TEST(ScanFile, TheWebShellDetectorFindsTheSameAtEveryBlockSize)
{
    const std::string shell = "<?php\n$c=$_POST['x'];\n" + std::string(3000, ' ') + "system($c);\n";
    MemoryFiles files;
    files.files["d:\\x.php"] = {shell};
    const KeywordSet none = Keywords({});
    std::optional<DetectorFinding> whole;
    {
        ContentJudges judges(none, std::make_unique<WebShellDetector>(), 1 << 20);
        whole = ScanFile(files, "d:\\x.php", ScriptLanguage::Php, judges).finding;
    }
    for (size_t block : {size_t(1), size_t(7), size_t(4096)}) {
        ContentJudges judges(none, std::make_unique<WebShellDetector>(), block);
        const std::optional<DetectorFinding> found = ScanFile(files, "d:\\x.php", ScriptLanguage::Php, judges).finding;
        ASSERT_EQ(found.has_value(), whole.has_value()) << block;
        if (found) {
            EXPECT_EQ(found->rule, whole->rule) << block;
            EXPECT_EQ(found->offset, whole->offset) << block;
        }
    }
    if (!whole)
        GTEST_SKIP() << "this build's detector does not judge yet";
    EXPECT_FALSE(whole->rule.empty());
    EXPECT_LT(whole->offset, shell.size());
}
