// The guard's start against a made-up site: what a start does with the stored baseline after a
// crash, after a clean stop, after unload.bat's deploy, and with each piece of its state damaged.
// Each case runs a first start, stops the guard (cleanly or not), changes the site and the stored
// state as the case says, starts a second guard on them and looks at the site and the log.
#include "AcceptRequest.h"
#include "GuardPasses.h"
#include "GuardTexts.h"
#include "IndexFile.h"
#include "PathText.h"
#include "PublishRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

using namespace guard;
using policy::ListId;

namespace {

// Files set up without a time all get 100. A later write with 100 and the same length therefore
// models a change whose size and time were put back.
struct FakeFile {
    std::string bytes;
    uint64_t time = 100;
};

// A site of files and folders, a store of copies by hash, a quarantine, the guard's stored state and
// its log, all in memory. Paths are written in lower case by the cases.
struct FakeSite : GuardWorld {
    std::map<std::string, FakeFile> files;
    std::set<std::string> folders;
    std::set<std::string> links;
    std::map<std::string, std::string> objects;   // hex -> bytes
    // Keyed by where the file stood, so a second quarantine of one path replaces the first entry.
    std::map<std::string, std::string> quarantined;   // original path -> bytes
    StoredState state;
    std::vector<std::pair<GuardEvent, std::string>> log;
    uint64_t nextId = 1;
    // One list for both kinds of event, because the order between watching and hashing is what a
    // test below checks.
    std::vector<std::string> seen;                 // "watch folder" and "hash path", in order

    // The character after the folder's name must be a backslash: d:\website\x is not below d:\web,
    // and a folder is not below itself.
    static bool Below(const std::string& path, const std::string& folder)
    {
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '\\';
    }
    PathState Look(const std::string& path) override
    {
        // Links are asked for first, so a test can turn a folder or file into a link by adding its
        // path to links, without removing the older entry.
        if (links.count(path))
            return {PathState::Link, 0, 0};
        if (files.count(path))
            return {PathState::File, files[path].bytes.size(), files[path].time};
        return folders.count(path) ? PathState{PathState::Directory, 0, 0} : PathState{};
    }
    std::optional<Digest> Hash(const std::string& path) override
    {
        seen.push_back("hash " + path);
        if (!files.count(path))
            return std::nullopt;
        return Sha256Of(files[path].bytes.data(), files[path].bytes.size());
    }
    policy::FileContent ReadContent(const std::string& path) override
    {
        policy::FileContent content;
        // Finds only the exact lower-case text. The 0 refers to the single keyword in Rules below,
        // and the second number is where the match starts.
        const size_t at = files.count(path) ? files[path].bytes.find("eval(") : std::string::npos;
        if (at != std::string::npos)
            content.keyword = policy::KeywordMatch{0, at};
        return content;
    }
    Listing ListTree(const std::string& root) override
    {
        // Names keep their own spelling, while the states are keyed by the folded path, so a
        // lookup by state has to fold first. The root itself is not listed, nor are links.
        Listing listing;
        for (const auto& [path, file] : files)
            if (Below(path, root)) {
                listing.files.push_back(path);
                listing.states[policy::FoldCase(path)] = Look(path);
            }
        for (const std::string& folder : folders)
            if (Below(folder, root)) {
                listing.folders.push_back(folder);
                listing.states[policy::FoldCase(folder)] = Look(folder);
            }
        return listing;
    }
    Listing ListRoots(const std::function<void()>*) override { return ListTree("d:\\web"); }
    // As the service walks where a watch sees only its own folder: each folder watched, then listed.
    Listing StartWalk(const std::function<void()>* progress) override
    {
        // The root is watched by name because Below leaves it out. All watches come before the
        // listing, so a change made during the walk falls either into the listing or under a
        // watch.
        Watch("d:\\web");
        for (const std::string& folder : folders)
            if (Below(folder, "d:\\web"))
                Watch(folder);
        return ListRoots(progress);
    }
    void Watch(const std::string& folder) override { seen.push_back("watch " + folder); }
    bool IsEmptyFolder(const std::string& folder) override { return ListTree(folder).states.empty(); }
    bool RemoveFolder(const std::string& folder) override { return folders.erase(folder) == 1; }
    bool StoreUsable() override { return true; }
    void Keep(std::vector<KeepJob>& jobs, const std::function<void()>&) override
    {
        for (KeepJob& job : jobs) {
            // at() throws if a job names a file that is gone. Every job here ends as kept, so
            // failures to copy are not played through.
            const std::string& bytes = files.at(job.path).bytes;
            job.digest = Sha256Of(bytes.data(), bytes.size());
            job.size = bytes.size();
            // emplace leaves an existing object as it is, so copied is true only for content the
            // store did not hold yet. Two pages with equal bytes share one object, and a damaged
            // one is not mended here.
            job.copied = objects.emplace(ToHex(job.digest), bytes).second;
            job.kept = true;
        }
    }
    bool HasObject(const Digest& digest) override { return objects.count(ToHex(digest)) != 0; }
    // Unlike HasObject, this hashes the stored bytes again: an object replaced by "damaged" is
    // still present under its hash but is not intact.
    bool ObjectIntact(const Digest& digest) override
    {
        auto found = objects.find(ToHex(digest));
        return found != objects.end() && Sha256Of(found->second.data(), found->second.size()) == digest;
    }
    FileOutcome Restore(const BaselineFile& file) override
    {
        // The copy is checked before the site is touched, so a damaged one leaves the path as it
        // was. On success the baseline's last write time comes back too, and the file passes a
        // quick comparison again.
        if (!ObjectIntact(file.hash))
            return {FileFailure::DamagedBaseline, 0};
        files[file.path] = {objects[ToHex(file.hash)], file.lastWrite};
        return {};
    }
    FileOutcome Quarantine(const std::string& path, QuarantineRecord& record) override
    {
        record.id = nextId++;
        // For a path that is already gone, the subscript makes an empty file and records empty
        // bytes. The start test looks for such empty entries to catch a file quarantined twice.
        quarantined[path] = files[path].bytes;
        files.erase(path);
        return {};
    }
    bool AddToManifest(const QuarantineRecord&) override { return true; }
    StoredState ReadState() override { return state; }
    bool SaveIndex(const std::string& text) override
    {
        // The previous generation moves up only when the text differs. Saving the same index twice
        // would otherwise fill both places with it and lose the older one.
        if (state.index && *state.index != text)
            state.previousIndex = state.index;
        state.index = text;
        return true;
    }
    void ForgetStop() override { state.cleanStop.reset(); }
    void ForgetDeploy() override { state.deploy.reset(); }
    void ForgetAccept() override { state.accept.reset(); }
    void RecordCleanStop(const std::string& text) override { state.cleanStop = text; }
    std::string Now() override { return "2026-12-13 00:00:00"; }
    void Log(const std::string& line, GuardEvent kind) override { log.emplace_back(kind, line); }

    // Both the kind and a part of the text must match, so a message logged at the wrong level does
    // not count.
    bool Logged(const char* text, GuardEvent kind) const
    {
        for (const auto& [k, line] : log)
            if (k == kind && line.find(text) != std::string::npos)
                return true;
        return false;
    }
    int Errors() const
    {
        int errors = 0;
        for (const auto& entry : log)
            errors += entry.first == GuardEvent::Error;
        return errors;
    }
};

// One folder is both protected and scanned. An asp file holding the keyword is refused on either
// ground, while a jpg may be written freely.
policy::RuleSet Rules()
{
    policy::RuleSet rules;
    rules[ListId::StrictMonitoredDirs] = {"d:\\web"};
    rules[ListId::StrictAllowedTypes] = {"jpg"};
    rules[ListId::ScanMonitoredDirs] = {"d:\\web"};
    rules[ListId::ScanScriptTypes] = {"asp"};
    rules[ListId::ScanKeywords] = {"eval("};
    return rules;
}

// The first three stand on the site from the start; the two on the next line are dropped later.
// The photo is a type the rules let through, so it stays out of the baseline.
const std::string kHome = "d:\\web\\index.asp", kPage = "d:\\web\\sub\\page.asp", kPhoto = "d:\\web\\a.jpg";
const std::string kDropped = "d:\\web\\sub\\x.asp", kShell = "d:\\web\\up.asp";

// The copies a start owes a check, verified as the service's loop has them verified once the start
// reported running.
void VerifyCopies(GuardPasses& passes, FakeSite& site)
{
    const std::vector<Digest> objects = passes.TakeCopiesToVerify();
    std::vector<bool> intact;
    // The answers are matched to the digests by position, so both lists must keep the same order
    // and length.
    for (const Digest& object : objects)
        intact.push_back(site.ObjectIntact(object));
    passes.CopiesVerified(objects, intact);
}

// Runs a whole start: Start, then FinishStart with the listing it returned, then the check of the
// copies. With verify false the caller keeps that last step, to look at what is owed or to answer
// it differently.
std::unique_ptr<GuardPasses> Started(const policy::Engine& engine, FakeSite& site, bool verify = true)
{
    auto passes = std::make_unique<GuardPasses>(engine, GuardSettings(), std::vector<std::string>{"d:\\web"}, site);
    const Listing listing = passes->Start([] {});
    passes->FinishStart(listing, true, 1);
    if (verify)
        VerifyCopies(*passes, site);
    return passes;
}

// Replaces the first match only. The assertion needs a void function and ends just this one when
// it fails, so the caller goes on.
void Corrupt(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
}

std::string HexOf(const std::string& bytes) { return ToHex(Sha256Of(bytes.data(), bytes.size())); }

// One row of the start table. meanwhile may change the site as well as the stored state, since
// both are in the FakeSite it gets.
struct Case {
    const char* what;
    bool cleanStop;
    std::function<void(FakeSite&)> meanwhile;   // what happens while the guard is down
    std::map<std::string, std::string> site;    // what stands after the second start ("" gone)
    std::set<std::string> quarantined;
    const char* error;                          // a text the log holds as an error, or nullptr for none
    StartKind kind;
    bool moves = false;                         // the stored baseline moved
};

// Builds the text of an accept request. bytes is what the administrator saw, and only its hash
// goes in, so a page that differs by the start no longer matches. An empty path leaves the list of
// files empty.
std::string Accepting(bool all, const std::string& path = "", const std::string& bytes = "")
{
    AcceptRequest request;
    request.who = "admin 2026-12-13";
    request.all = all;
    if (!path.empty())
        request.files.push_back({Sha256Of(bytes.data(), bytes.size()), path});
    return FormatAcceptRequest(request);
}

} // namespace

TEST(GuardStart, UndoesWhatChangedWhileItWasDownUnlessTheAdministratorSaidSo)
{
    const policy::Engine engine(Rules());
    const Case cases[] = {
        {"crash: pages overwritten and deleted, scripts dropped", false,
         [](FakeSite& s) {
             // The new length and time would show this change even in a quick comparison; the next
             // row keeps both and relies on the hash.
             s.files[kHome] = {"hacked!", 200};
             s.files.erase(kPage);
             s.files[kDropped] = {"<% x %>", 200};
             s.files[kShell] = {"<% eval(request) %>", 200};
             s.folders.insert("d:\\web\\new");
             s.files["d:\\web\\new\\y.asp"] = {"y", 200};
         },
         {{kHome, "home"}, {kPage, "page"}, {kDropped, ""}, {kShell, ""}, {"d:\\web\\new\\y.asp", ""}},
         {kHome, kDropped, kShell, "d:\\web\\new\\y.asp"}, kTextUncleanStop, StartKind::Unclean},
        {"crash: size and last write time put back", false, [](FakeSite& s) { s.files[kHome] = {"h0me", 100}; },
         {{kHome, "home"}}, {kHome}, kTextUncleanStop, StartKind::Unclean},
        {"clean stop: a page changed, a script dropped", true,
         [](FakeSite& s) {
             s.files[kHome] = {"hacked!", 200};
             s.files[kDropped] = {"<% x %>", 200};
         },
         {{kHome, "home"}, {kDropped, ""}}, {kHome, kDropped}, nullptr, StartKind::Clean},
        {"clean stop: size and time put back are the fast comparison's limit", true,
         [](FakeSite& s) { s.files[kHome] = {"h0me", 100}; }, {{kHome, "h0me"}}, {}, nullptr, StartKind::Clean},
        {"clean stop and unload.bat's deploy: what stands is taken", true,
         [](FakeSite& s) {
             // Only the clean stop together with the deploy record lets the dropped script stay. A
             // later row has the same record after a crash and must ignore it.
             s.files[kHome] = {"home v2", 200};
             s.files[kDropped] = {"<% new page %>", 200};
             s.state.deploy = "admin 2026-12-13";
         },
         {{kHome, "home v2"}, {kDropped, "<% new page %>"}}, {}, nullptr, StartKind::Deploy, true},
        {"crash, then the administrator accepts one page: that page taken, a dropped script still goes", false,
         [](FakeSite& s) {
             // Three changes but one name in the request: the accepted page stays, the other page
             // goes back to its baseline bytes, and the script is quarantined as after any crash.
             s.files[kHome] = {"home v2", 200};
             s.files[kPage] = {"hacked!", 200};
             s.files[kDropped] = {"<% x %>", 200};
             s.state.accept = Accepting(false, kHome, "home v2");
         },
         {{kHome, "home v2"}, {kPage, "page"}, {kDropped, ""}}, {kPage, kDropped}, kTextUncleanStop, StartKind::Unclean, true},
        {"a page accepted, then changed again before the start: not taken", true,
         [](FakeSite& s) {
             // The request carries the hash of "home v2" while "home v3" stands there, so the page
             // is treated as any other change and becomes "home" again. The error names it, so the
             // administrator learns that it was not taken.
             s.files[kHome] = {"home v3", 300};
             s.state.accept = Accepting(false, kHome, "home v2");
         },
         {{kHome, "home"}}, {kHome}, "d:\\web\\index.asp", StartKind::Clean},
        {"no index left, the administrator accepts everything", true,
         [](FakeSite& s) {
             // Nothing can be restored without an index, so accepting everything builds a new
             // baseline from what stands, and the start counts as a deploy.
             s.state.index = "qelFileMon baseline 2\ngarbage\n";
             s.files[kHome] = {"home v2", 200};
             s.state.accept = Accepting(true);
         },
         {{kHome, "home v2"}}, {}, nullptr, StartKind::Deploy, true},
        {"deploy record after a crash is not taken", false,
         [](FakeSite& s) {
             s.files[kHome] = {"hacked!", 200};
             s.state.deploy = "admin";
         },
         {{kHome, "home"}}, {kHome}, kTextDeployIgnored, StartKind::Unclean},
        {"damaged copy: the change still goes, the error names the page", false,
         [](FakeSite& s) {
             // The object is present under the right hash but holds other bytes. The changed page
             // is still quarantined, and as nothing intact can replace it, the path ends up empty.
             s.objects[HexOf("home")] = "damaged";
             s.files[kHome] = {"hacked!", 200};
         },
         {{kHome, ""}, {kPage, "page"}}, {kHome}, "d:\\web\\index.asp", StartKind::Unclean},
        {"damaged index: the previous generation is used", true,
         [](FakeSite& s) {
             // The good text is kept as the previous generation first. The edit keeps the length
             // and leaves a well-formed line, so only the index's own check can show it.
             s.state.previousIndex = s.state.index;
             Corrupt(*s.state.index, "index.asp", "index.asx");
             s.files[kHome] = {"hacked!", 200};
         },
         {{kHome, "home"}}, {kHome}, kTextIndexFellBack, StartKind::Clean},
        {"index line pointed at another copy, none left: nothing restored, nothing taken", true,
         [](FakeSite& s) {
             // Both hashes name objects that exist, so the line looks sound, and following it
             // would write the text of one page over another. With no earlier generation left, the
             // start leaves the site alone.
             Corrupt(*s.state.index, HexOf("home"), HexOf("page"));
             s.files[kHome] = {"hacked!", 200};
             s.files[kDropped] = {"<% x %>", 200};
         },
         {{kHome, "hacked!"}, {kPage, "page"}, {kDropped, "<% x %>"}}, {}, kTextNoBaseline, StartKind::NoBaseline},
        {"the previous release's index: compared by content, without alarm", false,
         [](FakeSite& s) {
             // Serialize alone writes the form without the check and the rules, which
             // ReadIndexText reports as Legacy. The changed page has its old size and time, so it
             // goes back only if its content is compared.
             BaselineIndex index;
             std::optional<policy::RuleSet> rules;
             ASSERT_EQ(ReadIndexText(*s.state.index, index, rules), IndexRead::Checked);
             s.state.index = index.Serialize();
             s.files[kHome] = {"h0me", 100};
         },
         {{kHome, "home"}}, {kHome}, nullptr, StartKind::Unclean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSite site;
        site.folders = {"d:\\web", "d:\\web\\sub"};
        site.files = {{kHome, {"home"}}, {kPage, {"page"}}, {kPhoto, {"jpg"}}};
        auto first = Started(engine, site);
        EXPECT_EQ(first->Kind(), StartKind::First);
        if (c.cleanStop)
            first->RecordCleanStop();
        // The first guard is gone before the site changes, so whatever the second one knows comes
        // from the stored state and the listing.
        first.reset();
        // Two snapshots: the index as the first guard left it, and below it the one after
        // meanwhile, which some rows damage or rewrite.
        const std::optional<std::string> firstIndex = site.state.index;
        c.meanwhile(site);
        const std::optional<std::string> indexBefore = site.state.index;
        // Only what the second start logs should count.
        site.log.clear();

        const auto second = Started(engine, site);
        EXPECT_EQ(second->Kind(), c.kind);
        for (const auto& [path, bytes] : c.site) {
            const auto found = site.files.find(path);
            // An empty string stands for a missing file, so one comparison covers both kinds of
            // expectation.
            EXPECT_EQ(found == site.files.end() ? "" : found->second.bytes, bytes) << path;
        }
        std::set<std::string> quarantined;
        for (const auto& [path, bytes] : site.quarantined) {
            quarantined.insert(path);
            EXPECT_NE(bytes, "") << path << ": taken again after it was gone";
        }
        EXPECT_EQ(quarantined, c.quarantined);
        EXPECT_EQ(site.files.at(kPhoto).bytes, "jpg");
        if (c.error)
            EXPECT_TRUE(site.Logged(c.error, GuardEvent::Error));
        else
            EXPECT_EQ(site.Errors(), 0) << site.log.front().second;
        // Only the administrator's word moves the baseline; with no index to trust none is written.
        if (c.kind == StartKind::NoBaseline) {
            EXPECT_EQ(site.state.index, indexBefore);
        } else if (!c.moves) {
            // This also holds where meanwhile spoiled the index: after falling back to the
            // previous generation, or reading the older form, the start has to write back exactly
            // the text the first guard saved.
            EXPECT_EQ(site.state.index, firstIndex);
        } else {
            EXPECT_NE(site.state.index, firstIndex);
            EXPECT_TRUE(site.Logged("admin 2026-12-13", GuardEvent::Action));
        }
        EXPECT_FALSE(site.state.deploy) << "a deploy record is used once, or dropped";
        EXPECT_FALSE(site.state.accept) << "so is an accept request";
    }
}

TEST(GuardStart, ADamagedCopyIsReportedAtOnceAndNamedInTheStatus)
{
    const policy::Engine engine(Rules());
    FakeSite site;
    site.folders = {"d:\\web", "d:\\web\\sub"};
    site.files = {{kHome, {"home"}}, {kPage, {"page"}}};
    // Letting the guard go without RecordCleanStop makes the next start an unclean one, which owes
    // a check of every copy.
    Started(engine, site).reset();   // no clean stop recorded: the copies are verified
    // The object stays under the hash of "page" but no longer matches it, so only reading it
    // tells.
    site.objects[HexOf("page")] = "pag3";
    site.log.clear();
    const auto passes = Started(engine, site, false);
    // Each copy once, read after the start: the start itself reads only the site.
    std::vector<Digest> owed = passes->TakeCopiesToVerify();
    std::vector<std::string> hexes;
    for (const Digest& object : owed)
        hexes.push_back(ToHex(object));
    // The order in which the copies are handed out is not promised, so both lists are sorted.
    // Comparing whole lists also shows a copy handed out twice.
    std::sort(hexes.begin(), hexes.end());
    std::vector<std::string> expected = {HexOf("home"), HexOf("page")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hexes, expected);
    std::vector<bool> intact;
    for (const Digest& object : owed)
        intact.push_back(site.ObjectIntact(object));
    passes->CopiesVerified(owed, intact);
    // The store knows hashes only; the status has to turn the lost one back into the path that
    // depends on it.
    EXPECT_EQ(passes->Status().lostCopies, std::vector<std::string>{kPage});
    EXPECT_TRUE(site.Logged(kPage.c_str(), GuardEvent::Error));
    EXPECT_EQ(site.files.at(kPage).bytes, "page") << "an unchanged page stays where it is";
    // The page changed now hits the damaged copy: the change still goes, the page is named again.
    site.files[kPage] = {"hacked!", 300};
    passes->HandlePath(kPage, false);
    EXPECT_EQ(site.quarantined.count(kPage), 1u);
    // Meeting the same damaged copy again must not add a second entry.
    EXPECT_EQ(passes->Status().lostCopies, std::vector<std::string>{kPage});
}

TEST(GuardStart, CopiesOwedACheckAreVerifiedAfterAStopThatCameFirst)
{
    const policy::Engine engine(Rules());
    FakeSite site;
    site.folders = {"d:\\web", "d:\\web\\sub"};
    site.files = {{kHome, {"home"}}, {kPage, {"page"}}};
    Started(engine, site).reset();
    site.objects[HexOf("page")] = "pag3";
    {
        // The unclean start hands its copies out and is stopped cleanly before their answers come.
        const auto passes = Started(engine, site, false);
        // Taking the copies does not settle them: they stay owed until CopiesVerified is called,
        // which does not happen in this block.
        EXPECT_FALSE(passes->TakeCopiesToVerify().empty());
        passes->RecordCleanStop();
    }
    site.log.clear();
    // A clean start would not check the copies by itself, so the lost page can be found only if
    // the unanswered check was carried over the stop.
    const auto clean = Started(engine, site);
    EXPECT_EQ(clean->Kind(), StartKind::Clean);
    EXPECT_EQ(clean->Status().lostCopies, std::vector<std::string>{kPage});
    clean->RecordCleanStop();
    // Answered this time: the next clean start only looks for the copies.
    const auto next = Started(engine, site, false);
    EXPECT_TRUE(next->TakeCopiesToVerify().empty());
}

TEST(GuardStart, ACopyWrittenAnewBeforeTheAnswerCameIsNotReported)
{
    const policy::Engine engine(Rules());
    FakeSite site;
    site.folders = {"d:\\web", "d:\\web\\sub"};
    site.files = {{kHome, {"home"}}, {kPage, {"page"}}};
    Started(engine, site).reset();
    const auto passes = Started(engine, site, false);
    const std::vector<Digest> owed = passes->TakeCopiesToVerify();
    // Read as damaged by the check, then given its good bytes again (an accept) before the answer.
    std::vector<bool> intact(owed.size(), false);
    // The answers say damaged, but the objects in the store are good. To report nothing,
    // CopiesVerified has to look at a copy again before it believes a bad answer.
    passes->CopiesVerified(owed, intact);
    EXPECT_TRUE(passes->Status().lostCopies.empty());
    EXPECT_EQ(site.Errors(), 1) << "only the unclean stop";
}

// A file hashed before its folder is watched could change unseen in between: after an unclean stop
// the files are hashed once the start's walk has watched their folders.
TEST(GuardStart, AfterACrashNoFileIsHashedBeforeItsFolderIsWatched)
{
    const policy::Engine engine(Rules());
    FakeSite site;
    site.folders = {"d:\\web", "d:\\web\\sub"};
    site.files = {{kHome, {"home"}}, {kPage, {"page"}}};
    Started(engine, site).reset();
    // While the guard was down both pages changed, their sizes and times put back.
    site.files[kHome] = {"h0me", 100};
    site.files[kPage] = {"pag3", 100};
    // The first start watched and hashed as well; its events would hide a wrong order in the
    // second.
    site.seen.clear();
    // Start and FinishStart are called here directly, without the helper, so the events come from
    // the start alone and not from a later check of the copies.
    GuardPasses passes(engine, GuardSettings(), {"d:\\web"}, site);
    const Listing listing = passes.Start([] {});
    passes.FinishStart(listing, false, 1);

    EXPECT_EQ(passes.Kind(), StartKind::Unclean);
    std::set<std::string> watched, hashed;
    for (const std::string& event : site.seen) {
        // The events are read in order: "watch " is six characters and "hash " five. When a hash
        // turns up, the file's parent, its path up to the last backslash, must already be among
        // the watched folders.
        if (event.rfind("watch ", 0) == 0) {
            watched.insert(event.substr(6));
            continue;
        }
        const std::string path = event.substr(5);
        hashed.insert(path);
        EXPECT_TRUE(watched.count(path.substr(0, path.rfind('\\')))) << path;
    }
    // The set must hold both pages, or the loop above would pass with nothing hashed at all.
    EXPECT_EQ(hashed, (std::set<std::string>{kHome, kPage}));
    EXPECT_EQ(site.files.at(kHome).bytes, "home");
    EXPECT_EQ(site.files.at(kPage).bytes, "page");
    EXPECT_EQ(site.quarantined.size(), 2u);
}

TEST(GuardStart, WithNoBaselineNewFilesAndShellsStillGo)
{
    const policy::Engine engine(Rules());
    FakeSite site;
    site.folders = {"d:\\web"};
    site.files = {{kHome, {"home"}}};
    // Neither a readable index nor a previous one is left, so the guard starts with no baseline.
    site.state.index = "qelFileMon baseline 2\ngarbage\n";
    auto passes = Started(engine, site);
    EXPECT_TRUE(passes->Status().noBaseline);
    site.files[kDropped] = {"<% x %>", 200};
    site.files[kShell] = {"<% eval(1) %>", 200};
    site.files[kHome] = {"changed", 200};
    // The dropped script lies in this folder, which did not exist at the start.
    site.folders.insert("d:\\web\\sub");
    // The second argument tells the guard that the path is new. With no baseline that is all it
    // has to tell a dropped file from a page that stood there before, so the changed home page
    // below is passed with false.
    passes->HandlePath(kDropped, true);
    passes->HandlePath(kShell, true);
    passes->HandlePath(kHome, false);
    EXPECT_EQ(site.quarantined.count(kDropped) + site.quarantined.count(kShell), 2u);
    EXPECT_EQ(site.files.at(kHome).bytes, "changed") << "reported, never put back from nothing";
    EXPECT_EQ(passes->Status().counts.detectedOnly, 1u);
}

TEST(GuardStart, FilesOnlyTheChangedRulesCoverAreTakenNewOnesTheOldRulesForbadeAreNot)
{
    FakeSite site;
    site.folders = {"d:\\web", "d:\\web\\sub"};
    site.files = {{kHome, {"home"}}, {kPage, {"page"}}, {kPhoto, {"jpg"}}};
    {
        const policy::Engine engine(Rules());
        auto first = Started(engine, site);
        first->RecordCleanStop();
    }
    // Two files appear while the guard is down, and the rules change as well. The script was
    // forbidden under the old rules already; the photo was free under them and is protected only
    // by the new ones.
    site.files[kDropped] = {"<% x %>", 200};
    site.files["d:\\web\\b.jpg"] = {"jpg", 200};
    policy::RuleSet rules = Rules();
    // With no allowed types left, every file under d:\web is protected, the photo from the first
    // start included.
    rules[ListId::StrictAllowedTypes].clear();   // the photos are protected from now on
    const policy::Engine engine(rules);
    // The saved index carries the rules it was written under, so this start can judge each file by
    // the old ones too before it takes what only the new ones cover.
    const auto passes = Started(engine, site);
    EXPECT_TRUE(site.quarantined.count(kDropped));
    EXPECT_EQ(site.files.at(kPhoto).bytes, "jpg");
    EXPECT_NE(passes->Baseline().Find(kPhoto), BaselineIndex::npos);
    EXPECT_EQ(site.files.at("d:\\web\\b.jpg").bytes, "jpg") << "free under the old rules: never new to them";
}

TEST(IndexFile, ItsCheckHoldsOnlyForTheTextItWasWrittenFor)
{
    BaselineIndex index;
    index.Add({"d:\\web\\a.asp", 4, 7, Sha256Of("home", 4), true, false});
    index.Finish();
    policy::RuleSet rules = Rules();
    // A folder with a space and letters outside ASCII has to survive in the rule lines as well as
    // in the file lines.
    rules[ListId::StrictAllowedDirs] = {"d:\\web\\网 站"};
    const std::string text = IndexText(index, rules);
    BaselineIndex back;
    std::optional<policy::RuleSet> backRules;
    ASSERT_EQ(ReadIndexText(text, back, backRules), IndexRead::Checked);
    EXPECT_EQ(back.At(0).hash, index.At(0).hash);
    ASSERT_TRUE(backRules);
    EXPECT_EQ(backRules->lists, rules.lists);
    // Most of these texts are still well formed: " 4 7 " becomes " 5 7 ", a plausible file line is
    // slipped in before the check, or the check's last digit is changed. A reader that looked at
    // the shape alone would accept them.
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"cut short", text.substr(0, text.size() - 1)},
        {"cut at a line", text.substr(0, text.find("check"))},
        {"a size edited", std::string(text).replace(text.find(" 4 7 "), 5, " 5 7 ")},
        {"a line added", text.substr(0, text.find("check")) + "s " + std::string(64, 'a') + " 1 1 d:\\web\\b.asp\n" + text.substr(text.find("check"))},
        {"the check edited", text.substr(0, text.size() - 2) + (text[text.size() - 2] == '0' ? "1\n" : "0\n")},
        {"a rule added", std::string(text).insert(text.find("rule "), "rule 1 asp\n")},
        {"empty", ""},
    };
    EXPECT_TRUE(IndexWhole(text));
    for (const auto& d : damaged) {
        EXPECT_EQ(ReadIndexText(d.text, back, backRules), IndexRead::Damaged) << d.what;
        EXPECT_FALSE(IndexWhole(d.text)) << d.what;
    }
    // An index without a check is accepted but told apart, as it cannot prove it is unchanged. It
    // has no rules either, and the optional that held some after the first read must come back
    // empty.
    EXPECT_EQ(ReadIndexText(index.Serialize(), back, backRules), IndexRead::Legacy);
    EXPECT_FALSE(backRules);
    EXPECT_TRUE(IndexWhole(index.Serialize()));
    EXPECT_FALSE(IndexWhole(index.Serialize().substr(0, 30))) << "a legacy index cut short";
}

namespace {

// Lies outside the monitored folder, as staged files do before they are published.
const std::string kStaged = "c:\\staging";

// Pairs each relative name with the hash of the bytes seen when the request was made. A single
// file has the empty relative name, as source and target then name the file itself.
PublishRequest Publishing(const std::string& source, const std::string& target, const std::map<std::string, std::string>& staged)
{
    PublishRequest request;
    request.who = "admin 2026-12-13";
    request.source = source;
    request.target = target;
    for (const auto& [relative, bytes] : staged)
        request.files.push_back({Sha256Of(bytes.data(), bytes.size()), relative});
    return request;
}

// The staging folder is in the same made-up world, so the guard can look at source and target
// alike.
FakeSite PublishedSite()
{
    FakeSite site;
    site.folders = {"d:\\web", "d:\\web\\sub", kStaged};
    site.files = {{kHome, {"home"}}, {kPage, {"page"}}, {kPhoto, {"jpg"}}};
    return site;
}

} // namespace

TEST(GuardPublish, APublishedPageStaysAndATamperingOfItIsUndoneToThePublishedBytes)
{
    const policy::Engine engine(Rules());
    FakeSite site = PublishedSite();
    const auto passes = Started(engine, site);
    // The staged file has to hold the bytes whose hash the request carries, or it would not be
    // taken.
    site.files[kStaged + "\\index.asp"] = {"home v2"};
    site.log.clear();

    const PublishAnswer answer = passes->Publish(Publishing(kStaged + "\\index.asp", kHome, {{"", "home v2"}}));
    EXPECT_EQ(answer.refused, "");
    EXPECT_EQ(answer.placed, 1u);
    EXPECT_EQ(site.files.at(kHome).bytes, "home v2");
    EXPECT_TRUE(site.objects.count(HexOf("home v2"))) << "kept before the site holds it";
    EXPECT_TRUE(site.Logged("admin 2026-12-13", GuardEvent::Action));

    // The guard's own write, seen afterwards, is no change; a tampering goes back to what was published.
    passes->HandlePath(kHome, false);
    EXPECT_EQ(site.files.at(kHome).bytes, "home v2");
    site.files[kHome] = {"defaced", 900};
    passes->HandlePath(kHome, false);
    EXPECT_EQ(site.files.at(kHome).bytes, "home v2");
    EXPECT_EQ(site.Errors(), 0) << site.log.front().second;

    // A file the rules let anyone write is placed, and the baseline does not take it.
    site.files[kStaged + "\\b.jpg"] = {"photo"};
    // A jpg is free under the rules, so placing it must leave the saved index the same down to the
    // text.
    const auto indexBefore = site.state.index;
    EXPECT_EQ(passes->Publish(Publishing(kStaged + "\\b.jpg", "d:\\web\\b.jpg", {{"", "photo"}})).placed, 1u);
    EXPECT_EQ(site.files.at("d:\\web\\b.jpg").bytes, "photo");
    EXPECT_EQ(site.state.index, indexBefore);

    // The saved index holds it: a crash and a start keep the published page.
    site.files[kHome] = {"defaced again", 901};
    // No clean stop was recorded, so this start compares by content. It knows the published page
    // only from the saved index and the stored copy.
    Started(engine, site);
    EXPECT_EQ(site.files.at(kHome).bytes, "home v2");
}

TEST(GuardPublish, AFolderIsPlacedWithItsNewFoldersButAFileChangedSinceTheRequestIsNotTaken)
{
    const policy::Engine engine(Rules());
    FakeSite site = PublishedSite();
    const auto passes = Started(engine, site);
    site.folders.insert(kStaged + "\\new");
    site.files[kStaged + "\\new\\a.asp"] = {"a"};
    // The request below has the hash of "b" for this file, so it was changed after the request was
    // made. The file beside it is still placed: one mismatch does not stop the rest.
    site.files[kStaged + "\\new\\deep\\b.asp"] = {"b after the request"};
    site.folders.insert(kStaged + "\\new\\deep");

    const PublishAnswer answer =
        passes->Publish(Publishing(kStaged + "\\new", "d:\\web\\new", {{"a.asp", "a"}, {"deep\\b.asp", "b"}}));
    EXPECT_EQ(answer.placed, 1u);
    // Untaken files are named by their full staged path, not by the relative name in the request.
    EXPECT_EQ(answer.notTaken, std::vector<std::string>{kStaged + "\\new\\deep\\b.asp"});
    EXPECT_EQ(site.files.at("d:\\web\\new\\a.asp").bytes, "a");
    EXPECT_FALSE(site.files.count("d:\\web\\new\\deep\\b.asp"));
    EXPECT_TRUE(site.Logged((kStaged + "\\new\\deep\\b.asp").c_str(), GuardEvent::Error));

    // The placed file and the folder made for it are baseline now: a deletion of it comes back.
    site.files.erase("d:\\web\\new\\a.asp");
    // A restore is possible only if the publish put both the file's entry into the baseline and
    // its bytes into the store.
    passes->HandlePath("d:\\web\\new\\a.asp", false);
    EXPECT_EQ(site.files.at("d:\\web\\new\\a.asp").bytes, "a");
}

TEST(GuardPublish, RefusesWhatWouldLeaveTheSiteOrFollowALink)
{
    const policy::Engine engine(Rules());
    struct Refused {
        const char* what;
        std::function<void(FakeSite&)> setUp;
        PublishRequest request;
        PublishPlan::Refusal why;
    };
    // The link rows cover the folders above the target, the source and the target itself. The
    // climbing name would land at d:\web\p.asp, still inside the site, and is refused all the
    // same: the name itself is bad, wherever it leads.
    const Refused cases[] = {
        {"target outside every monitored folder", [](FakeSite&) {}, Publishing(kStaged + "\\p.asp", "d:\\other\\p.asp", {{"", "p"}}),
         PublishPlan::OutsideSite},
        {"the monitored folder itself as the target", [](FakeSite&) {}, Publishing(kStaged, "d:\\web", {{"p.asp", "p"}}),
         PublishPlan::OutsideSite},
        {"a link among the target's folders", [](FakeSite& s) { s.links.insert("d:\\web\\sub"); },
         Publishing(kStaged + "\\p.asp", "d:\\web\\sub\\p.asp", {{"", "p"}}), PublishPlan::LinkInPath},
        {"a link as the source", [](FakeSite& s) { s.links.insert(kStaged + "\\p.asp"); },
         Publishing(kStaged + "\\p.asp", "d:\\web\\p.asp", {{"", "p"}}), PublishPlan::LinkInPath},
        {"a link standing at the target", [](FakeSite& s) { s.links.insert("d:\\web\\p.asp"); },
         Publishing(kStaged + "\\p.asp", "d:\\web\\p.asp", {{"", "p"}}), PublishPlan::LinkInPath},
        {"a file where the target needs a folder", [](FakeSite&) {},
         Publishing(kStaged + "\\p.asp", kHome + "\\p.asp", {{"", "p"}}), PublishPlan::NotAFolder},
        {"a name climbing out of the staged folder", [](FakeSite&) {}, Publishing(kStaged, "d:\\web\\new", {{"..\\p.asp", "p"}}),
         PublishPlan::BadName},
        {"a source that is gone", [](FakeSite& s) { s.files.erase(kStaged + "\\p.asp"); },
         Publishing(kStaged + "\\p.asp", "d:\\web\\p.asp", {{"", "p"}}), PublishPlan::NoSource},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSite site = PublishedSite();
        site.files[kStaged + "\\p.asp"] = {"p"};
        c.setUp(site);
        // The plan is asked directly first, as it gives the reason as a value; the answer from
        // Publish further down has only a text.
        EXPECT_EQ(PlanPublish(c.request, {"d:\\web"}, site).refused, c.why);
        const auto passes = Started(engine, site);
        // Taken after the start, which may itself write the index, so that any later difference
        // comes from the publish.
        const auto indexBefore = site.state.index;
        const auto filesBefore = site.files;
        const PublishAnswer answer = passes->Publish(c.request);
        EXPECT_NE(answer.refused, "");
        EXPECT_EQ(site.state.index, indexBefore) << "the baseline does not move";
        EXPECT_EQ(site.files.size(), filesBefore.size()) << "nothing is placed";
    }
}

TEST(PublishRequest, TextsReadBackAndDamagedOnesAreRefused)
{
    // The target and one relative name are outside ASCII, and one name has a folder in it; both
    // must come back exactly.
    const PublishRequest request = Publishing(kStaged, "d:\\web\\新", {{"a.asp", "a"}, {"子\\b.asp", "b"}});
    const std::optional<PublishRequest> read = ParsePublishRequest(FormatPublishRequest(request));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->who, request.who);
    EXPECT_EQ(read->target, request.target);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[1].relative, "子\\b.asp");
    EXPECT_EQ(read->files[1].hash, request.files[1].hash);

    const std::string whole = FormatPublishRequest(request);
    // In turn: the last newline missing, no files at all, a cut after the second line (the search
    // from 30 finds the newline that ends who), the header of an accept request, and nothing.
    for (const std::string& damaged : {whole.substr(0, whole.size() - 1), std::string("qelFileMon publish 1\nwho\nsrc\ntarget\n"),
                                       whole.substr(0, whole.find('\n', 30)) + "\n", std::string("qelFileMon accept 1\nwho\n"),
                                       std::string()})
        EXPECT_FALSE(ParsePublishRequest(damaged)) << damaged;

    PublishAnswer answer;
    answer.placed = 3;
    answer.notTaken = {"c:\\staging\\x.asp"};
    const std::optional<PublishAnswer> back = ParsePublishAnswer(FormatPublishAnswer(answer));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->placed, 3u);
    EXPECT_EQ(back->notTaken, answer.notTaken);
    answer.refused = "源不存在";
    // A refusal must survive even when the answer also has counts from before.
    EXPECT_EQ(ParsePublishAnswer(FormatPublishAnswer(answer))->refused, "源不存在");
    // The number missing, the last newline missing, the placed line missing, and an unknown line
    // at the end. An answer cut short must not be read as a success.
    for (const char* damaged : {"qelFileMon published 1\nplaced \n", "qelFileMon published 1\nplaced 3", "qelFileMon published 1\n",
                                "qelFileMon published 1\nplaced 3\nmore\n"})
        EXPECT_FALSE(ParsePublishAnswer(damaged)) << damaged;
}

TEST(GuardAcceptNow, TheRunningGuardTakesWhatTheAdministratorNamedAndNothingElse)
{
    const policy::Engine engine(Rules());
    const std::string kNew = "d:\\web\\new.asp";
    // after is compared once the guard has also handled every path, so it shows what was accepted
    // along with what was then undone.
    struct AcceptCase {
        const char* what;
        std::string request;
        std::map<std::string, std::string> after;   // what stands once each path was handled ("" gone)
        uint64_t taken;
    };
    // The second row has the hash of "page v1.5" while "page v2" stands there: nothing is taken
    // and the page goes back to "page". Accepting everything takes three, both pages and the new
    // file; the shell holds a keyword and is left out.
    const AcceptCase cases[] = {
        {"a named page as the administrator saw it", Accepting(false, kPage, "page v2"),
         {{kPage, "page v2"}, {kHome, "home"}, {kNew, ""}, {kShell, ""}}, 1},
        {"a named page changed again after the command", Accepting(false, kPage, "page v1.5"),
         {{kPage, "page"}, {kHome, "home"}, {kNew, ""}, {kShell, ""}}, 0},
        {"everything: changed and new protected files, never a shell", Accepting(true),
         {{kPage, "page v2"}, {kHome, "home v2"}, {kNew, "new"}, {kShell, ""}}, 3},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSite site = PublishedSite();
        const auto passes = Started(engine, site);
        // Changes the guard has not handled yet.
        site.files[kPage] = {"page v2", 300};
        site.files[kHome] = {"home v2", 300};
        site.files[kNew] = {"new", 300};
        site.files[kShell] = {"<% eval(request(1)) %>", 300};
        const std::optional<uint64_t> taken = passes->AcceptNow(*ParseAcceptRequest(c.request));
        // A missing value is not the same as zero: the second row expects an answer that says 0.
        ASSERT_TRUE(taken);
        EXPECT_EQ(*taken, c.taken);
        if (c.taken == 0) {
            EXPECT_TRUE(site.Logged(kPage.c_str(), GuardEvent::Error));
        }
        // Handling the paths afterwards shows that the baseline really moved: an accepted page
        // stays, and whatever was not taken is put back or quarantined. The two files that did not
        // exist at the start are passed as new.
        for (const std::string& path : {kPage, kHome, kNew, kShell})
            passes->HandlePath(path, path == kNew || path == kShell);
        for (const auto& [path, bytes] : c.after) {
            const auto found = site.files.find(path);
            EXPECT_EQ(found == site.files.end() ? "" : found->second.bytes, bytes) << path;
        }
        EXPECT_EQ(site.quarantined.count(kShell), 1u);
        // The request is logged with the administrator's name in all three rows, the one where
        // nothing was taken included.
        EXPECT_TRUE(site.Logged("admin 2026-12-13", GuardEvent::Action));
    }
}
