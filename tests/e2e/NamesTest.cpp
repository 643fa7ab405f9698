// Every name Windows allows, on the installed product: files named with emoji, kana, Hangul, a letter
// in the other case, and the longest path the bed can hold, written by this Windows process. Pipe
// output and the guard's log are code page 936, in which ^{HEX} stands for what it cannot hold.
#include "ProductHelpers.h"
#include "ProgramRun.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// The quotes belong to the command line: Rules puts a space and the arguments after them.
const std::wstring kRules = L"\"C:\\OrviFileMon\\qelFileMonRules.exe\"";
const std::string kGuardLog = "C:\\OrviFileMon\\Log\\qelFileMon.log";
const std::string kManifest = "C:\\OrviFileMon\\Quarantine\\manifest.txt";
const std::wstring kWeb = L"d:\\nameweb";     // keyword interception, for scan and explain
const std::wstring kSite = L"d:\\namesite";   // strict protection, for the guard
const std::wstring kBlocked = L"d:\\nameblk"; // regular protection

// U+1F600 is one character but two UTF-16 units. Pipe output shows it as the single ^{1F600}, and
// the manifest as its four UTF-8 bytes, %F0%9F%98%80.
const std::wstring kEmoji = L"win\U0001F600.asp";

// Polls every 50 ms, because the guard acts in its own process and at its own time. The condition
// is tried before the clock is read, so one that already holds costs no wait, and it gets a last
// try after the final sleep.
bool Eventually(const std::function<bool()>& condition, DWORD timeoutMs = 10000)
{
    const ULONGLONG until = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > until)
            return false;
        Sleep(50);
    }
    return true;
}

// Creates the file or empties an existing one, so the same call serves for a new page and for a
// defaced one. Sharing read and delete lets the guard open or remove the file while this handle is
// still open. A failed ASSERT leaves only this helper, not the calling test.
void WriteWide(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A file that cannot be opened reads as "", so a caller that polls for known content simply tries
// again while the guard is replacing the page.
std::string ReadWide(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    // One read of at most 64 KiB, then cut to the bytes that arrived; the pages here are a few
    // bytes long.
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// Removes a folder with everything in it, whatever the names and however deep.
void RemoveTreeWide(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder again or climb to its
            // parent.
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTreeWide(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &found));
        // The search handle keeps the folder in use, so it is closed before the folder itself is
        // removed.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// Files and folders both count.
bool ExistsWide(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Four bytes for each UTF-16 unit is more than UTF-8 can need: at most three for a single unit,
// and four for a surrogate pair. The length is passed explicitly, so no terminator is written or
// counted.
std::string Utf8(const std::wstring& wide)
{
    std::string utf8(wide.size() * 4, '\0');
    utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                                        static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

struct ToolRun {
    int code;
    std::string out;
};

// The command line stays wide all the way, since a narrow one could not carry the emoji to the
// tool.
ToolRun Rules(const std::wstring& arguments)
{
    ToolRun run{0, ""};
    run.code = RunWideWithDeadline(kRules + L" " + arguments, kProgramDeadlineMs, &run.out);
    return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// Reads the whole log again on each try, as the guard may still be writing it. SetUp deletes the
// log, so a match is not a line left by an earlier test.
bool Logged(const std::string& text)
{
    return Eventually([&] { return ReadBytes(kGuardLog).find(text) != std::string::npos; });
}

void Save(const RuleFile& file, const char* text) { ASSERT_EQ(SaveRuleList(file, CString(text)), 1) << file.path; }

// Each test gets the same rules, three empty folders and a stopped filter. Tests that need the
// guard start it themselves, after writing the pages it is to take as the originals.
class Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stopped first, so that the lists, the log and the stored baseline are not replaced under
        // a running filter.
        ASSERT_TRUE(StopServiceNow(kFilterService));
        // With this switch off the watchdog leaves a stopped filter stopped.
        SetIniValue("qelFileMon", "autorun", "0");
        // A short reconcile interval in seconds; the black list test sleeps 2.5 seconds to be sure
        // that one pass falls within its wait.
        SetIniValue("qelFileMon", "reconcileseconds", "2");
        // A null value removes the key, so no mode set by an earlier run remains.
        SetIniValue("qelFileMon", "mode", nullptr);
        // All lists are emptied before some are filled, so no rule of another test can decide a
        // result here.
        for (const RuleFile* file : kAllRuleFiles)
            Save(*file, "");
        Save(kStrictMonitoredDirs, "d:\\namesite");
        Save(kRegularMonitoredDirs, "d:\\nameblk");
        // Stored in code page 936 as the editor saves it: Cyrillic has a place there.
        Save(kRegularBlockedNames, "привет.asp");
        Save(kScanMonitoredDirs, "d:\\nameweb");
        Save(kScanScriptTypes, "asp\r\nphp");
        // The star stands for any text or none: it covers "Request.Form(1)) " in the emoji page
        // and nothing in eval($_POST of shell.php, where letter case makes no difference either.
        Save(kScanKeywords, "eval(*$_post");
        // An interrupted run may have left its trees behind, the very deep one included, hence the
        // prefix for the removal.
        for (const std::wstring& folder : {kWeb, kSite, kBlocked}) {
            RemoveTreeWide(L"\\\\?\\" + folder);
            CreateDirectoryW(folder.c_str(), nullptr);
        }
        DeleteFileA(kGuardLog.c_str());
        // Without this the next start could compare the new pages with those of the test before.
        ForgetStoredBaseline();
    }
    void TearDown() override
    {
        // The guard is stopped before its protected folders are taken away, so that it does not
        // react to the clean-up.
        StopServiceNow(kFilterService);
        for (const std::wstring& folder : {kWeb, kSite, kBlocked})
            RemoveTreeWide(L"\\\\?\\" + folder);
    }
};

} // namespace

TEST_F(Names, ScanReportsANameOutsideCodePage936AndTheShellBesideItWithNoFolderUnreadable)
{
    WriteWide(kWeb + L"\\" + kEmoji, "<% eval(Request.Form(1)) $_post %>");
    WriteWide(kWeb + L"\\shell.php", "<?php eval($_POST['x']);");
    // The folder's own name is outside code page 936 too, so the scan has to enter it to reach
    // deep.php.
    CreateDirectoryW((kWeb + L"\\\U0001F600dir").c_str(), nullptr);
    WriteWide(kWeb + L"\\\U0001F600dir\\deep.php", "<?php eval($_post[1]);");
    WriteWide(kWeb + L"\\clean.php", "<?php echo 1;");

    // Three of the four files hold the keyword; clean.php must not add to the count, and the zero
    // shows that no folder was passed over.
    const ToolRun pipe = Rules(L"scan " + kWeb);
    EXPECT_EQ(pipe.code, 1) << pipe.out;
    EXPECT_TRUE(Has(pipe.out, "d:\\nameweb\\win^{1F600}.asp")) << pipe.out;
    EXPECT_TRUE(Has(pipe.out, "d:\\nameweb\\shell.php")) << pipe.out;
    EXPECT_TRUE(Has(pipe.out, "d:\\nameweb\\^{1F600}dir\\deep.php")) << pipe.out;
    EXPECT_TRUE(Has(pipe.out, "命中 3 个；无法读取 0 个")) << pipe.out;

    const ToolRun utf8 = Rules(L"scan --utf8 " + kWeb);
    EXPECT_TRUE(Has(utf8.out, Utf8(L"d:\\nameweb\\" + kEmoji))) << "UTF-8 output has the name itself";
    const ToolRun json = Rules(L"scan --json " + kWeb);
    // JSON doubles each backslash, so the literal here is doubled once more for C++.
    EXPECT_TRUE(Has(json.out, "\"path\":\"" + Utf8(L"d:\\\\nameweb\\\\" + kEmoji) + "\"")) << json.out;
}

TEST_F(Names, ExplainTakesAWideNameFromItsCommandLine)
{
    WriteWide(kWeb + L"\\" + kEmoji, "<% eval(x) $_post %>");
    // Here the star of the keyword covers "x) ".
    const ToolRun run = Rules(L"explain " + kWeb + L"\\" + kEmoji);
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_TRUE(Has(run.out, "路径：d:\\nameweb\\win^{1F600}.asp")) << run.out;
    EXPECT_TRUE(Has(run.out, "拒绝 IIS 读取，关键字“eval(*$_post”")) << run.out;
}

TEST_F(Names, TheGuardTakesAwayAnEmojiNameAndRestoresPagesNamedInKanaHangulAndTheOtherCase)
{
    const std::wstring kana = kSite + L"\\\x30DA\x30FC\x30B8.asp";           // ページ
    const std::wstring hangul = kSite + L"\\\xD398\xC774\xC9C0.asp";         // 페이지
    const std::wstring cyrillic = kSite + L"\\\x0441\x0442\x0440.asp";       // стр
    // Written while the filter is stopped: what these pages hold at its start is what it later
    // restores.
    WriteWide(kana, "<% kana %>");
    WriteWide(hangul, "<% hangul %>");
    WriteWide(cyrillic, "<% cyrillic %>");
    ASSERT_TRUE(StartServiceNow(kFilterService));

    // This name was not there at the start, so the guard takes it away as a new file, while the
    // three pages below existed and get their content back.
    WriteWide(kSite + L"\\" + kEmoji, "<% evil %>");
    WriteWide(kana, "defaced");
    WriteWide(hangul, "defaced");
    // The same file by the upper case of its Cyrillic letters: a change of the protected page.
    WriteWide(kSite + L"\\\x0421\x0422\x0420.asp", "defaced");
    EXPECT_TRUE(Eventually([&] { return !ExistsWide(kSite + L"\\" + kEmoji); }));
    EXPECT_TRUE(Eventually([&] { return ReadWide(kana) == "<% kana %>"; }));
    EXPECT_TRUE(Eventually([&] { return ReadWide(hangul) == "<% hangul %>"; }));
    // Read by its lower case name, the page must hold its first content again although the change
    // came through the upper case one.
    EXPECT_TRUE(Eventually([&] { return ReadWide(cyrillic) == "<% cyrillic %>"; }));

    EXPECT_TRUE(Logged("隔离新文件 d:\\namesite\\win^{1F600}.asp（FileMonChkDir.dat：d:\\namesite）"));
    // Each of the three Hangul syllables gets its own ^{HEX}.
    EXPECT_TRUE(Logged("d:\\namesite\\^{D398}^{C774}^{C9C0}.asp")) << "Hangul has no place in code page 936";
    std::string kanaShown(64, '\0');
    // A length of -1 converts the terminator too, and the 1 taken off drops it from the count. The
    // path gives 22 bytes: 12 for the folder and its backslash, 6 for three kana, 4 for the
    // extension.
    kanaShown.resize(static_cast<size_t>(WideCharToMultiByte(936, 0, kana.c_str(), -1, &kanaShown[0], 64, nullptr, nullptr) - 1));
    EXPECT_TRUE(Logged(kanaShown)) << "kana have a place in code page 936";
    // The manifest keeps the exact name, and the rules tool gives it back.
    EXPECT_TRUE(Has(ReadBytes(kManifest), "\td:\\namesite\\win%F0%9F%98%80.asp\n")) << ReadBytes(kManifest);
    // The manifest holds the name percent-encoded in UTF-8; the list must show it decoded.
    const ToolRun list = Rules(L"quarantine list --utf8");
    EXPECT_TRUE(Has(list.out, Utf8(kSite + L"\\" + kEmoji))) << list.out;
}

TEST_F(Names, ABlackListedNameInTheOtherCaseOfItsCyrillicLettersIsTakenAway)
{
    // Started before the files appear, so both names reach a running guard.
    ASSERT_TRUE(StartServiceNow(kFilterService));
    const std::wstring upper = kBlocked + L"\\\x041F\x0420\x0418\x0412\x0415\x0422.asp";   // ПРИВЕТ.asp
    WriteWide(upper, "<% evil %>");
    // One letter more than the listed name: the rule must match the whole name, not its beginning.
    // The x also ends the hex escape before it, not being a hex digit.
    WriteWide(kBlocked + L"\\\x043F\x0440\x0438\x0432\x0435\x0442x.asp", "<% other name %>");
    // Waiting for this first proves that the guard was at work before the other file is found
    // untouched.
    EXPECT_TRUE(Eventually([&] { return !ExistsWide(upper); }));
    Sleep(2500);   // a reconcile pass too
    EXPECT_TRUE(ExistsWide(kBlocked + L"\\\x043F\x0440\x0438\x0432\x0435\x0442x.asp"));
}

TEST_F(Names, TheLongestPathTheBedHoldsIsScannedAndGuarded)
{
    // Windows takes about 32,000 UTF-16 units under \\?\; Wine stops where the Unix path reaches
    // PATH_MAX (4,096 bytes, this bed's own folders included), so the test goes as deep as it can.
    std::wstring folder = L"\\\\?\\" + kSite;
    std::wstring scanFolder = L"\\\\?\\" + kWeb;
    // 200 characters stay below the usual limit of 255 for one name, and each level adds 201 units
    // with its backslash.
    const std::wstring component = L"\\" + std::wstring(200, L'x');
    // Deeper while a file with a long name still fits below (the guard's restore writes a temporary beside it).
    const std::wstring probe = L"\\" + std::wstring(64, L'p');
    // The two trees lie on drives whose Unix paths differ in length: each level must fit in both.
    auto fits = [&](const std::wstring& below) {
        // Tries a real file with a name of 64 characters, since a folder may still be created
        // where nothing fits inside it.
        HANDLE file = CreateFileW((below + probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        DeleteFileW((below + probe).c_str());
        return true;
    };
    // Both trees grow in step. The loop ends when a level cannot be made, or when one does not fit
    // in both; that level is then removed from each, so the two paths end equally deep with room
    // for a file.
    while (CreateDirectoryW((folder + component).c_str(), nullptr)) {
        const bool scanMade = CreateDirectoryW((scanFolder + component).c_str(), nullptr);
        if (!scanMade || !fits(folder + component) || !fits(scanFolder + component)) {
            if (scanMade)
                RemoveDirectoryW((scanFolder + component).c_str());
            RemoveDirectoryW((folder + component).c_str());
            break;
        }
        folder += component;
        scanFolder += component;
    }
    // The start is 15 units long, so ten levels are needed: 15 + 10 * 201 = 2025.
    ASSERT_GT(folder.size(), 2000u) << "well past MAX_PATH";
    std::printf("deepest folder: %zu UTF-16 units\n", folder.size() - 4);
    WriteWide(scanFolder + L"\\deep.php", "<?php eval($_post[1]);");
    const ToolRun scan = Rules(L"scan " + kWeb);
    EXPECT_TRUE(Has(scan.out, "\\deep.php")) << scan.out;
    EXPECT_TRUE(Has(scan.out, "命中 1 个；无法读取 0 个")) << scan.out;

    // As above, the page exists before the start and so becomes the original.
    WriteWide(folder + L"\\page.asp", "<% page %>");
    ASSERT_TRUE(StartServiceNow(kFilterService));
    WriteWide(folder + L"\\page.asp", "defaced");
    WriteWide(folder + L"\\" + kEmoji, "<% evil %>");
    EXPECT_TRUE(Eventually([&] { return ReadWide(folder + L"\\page.asp") == "<% page %>"; }));
    EXPECT_TRUE(Eventually([&] { return !ExistsWide(folder + L"\\" + kEmoji); }));
}

TEST_F(Names, AManifestLineOfTheEarlierReleaseInCodePage936ListsAndRestores)
{
    // As the earlier release wrote it: the texts in code page 936 (the literals here are compiled to it).
    const std::string quarantine = "C:\\OrviFileMon\\Quarantine";
    CreateDirectoryA(quarantine.c_str(), nullptr);
    // The stored content is named after the entry's number, 900001, and restore takes the page
    // from here.
    WriteBytes(quarantine + "\\900001.bin", "<% old page %>");
    // The old line goes after whatever the manifest already holds, so a mix of both forms must be
    // readable.
    const std::string before = ReadBytes(kManifest);
    WriteBytes(kManifest, before + "900001\t2026-01-01 00:00:00\tstrict\tFileMonChkDir.dat\td:\\网站\t\t14\td:\\nameblk\\旧页.asp\n");

    const ToolRun list = Rules(L"quarantine list");
    EXPECT_TRUE(Has(list.out, "d:\\nameblk\\旧页.asp")) << list.out;
    const ToolRun restore = Rules(L"quarantine restore 900001");
    EXPECT_EQ(restore.code, 0) << restore.out;
    EXPECT_EQ(ReadWide(L"d:\\nameblk\\旧页.asp"), "<% old page %>");
    const std::string after = ReadBytes(kManifest);
    // Restoring removes the entry from the manifest.
    EXPECT_EQ(after.find("900001\t"), std::string::npos);
    // As a signed char, a byte from 128 up is negative, so this accepts plain ASCII without zero
    // bytes and would fail on any text left in code page 936.
    for (char c : after)
        ASSERT_GT(static_cast<signed char>(c), 0) << "the manifest is rewritten in the new form: " << after;
}
