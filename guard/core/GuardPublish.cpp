// The running guard carries out a publish request: the staged bytes are kept in the store first, so
// the baseline never names a copy it lacks, then placed in the site from that copy the way a restore
// is (a temporary in the same folder, renamed; never through a link), and the baseline moved.
#include "GuardPasses.h"

#include "Format.h"
#include "GuardTexts.h"
#include "IndexFile.h"
#include "PathText.h"
#include "Utf8Text.h"

#include <algorithm>
#include <unordered_set>

namespace guard {

namespace {

const char* RefusalText(PublishPlan::Refusal refusal)
{
    switch (refusal) {
    case PublishPlan::OutsideSite: return kTextPublishOutsideSite;
    case PublishPlan::LinkInPath: return kTextPublishLink;
    case PublishPlan::NotAFolder: return kTextPublishNotAFolder;
    case PublishPlan::BadName: return kTextPublishBadName;
    case PublishPlan::NoSource: return kTextPublishNoSource;
    case PublishPlan::None: break;
    }
    return "";
}

std::string Parent(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

PublishAnswer GuardPasses::Publish(const PublishRequest& request)
{
    PublishAnswer answer;
    const PublishPlan plan = PlanPublish(request, m_roots, m_world);
    auto refuse = [&](const char* why) {
        answer.refused = why;
        Log(policy::Format(kTextPublishRefused, m_world.Shown(request.target).c_str(), why), GuardEvent::Error);
        return answer;
    };
    if (plan.refused != PublishPlan::None)
        return refuse(RefusalText(plan.refused));
    if (!m_world.StoreUsable() || m_kind == StartKind::NoBaseline)
        return refuse(kTextPublishNoStore);
    answer.notTaken = plan.changed;

    // A script the keywords or the detector take for a shell is never published: the guard would
    // take it away at once.
    std::vector<PublishPlan::Copy> copies;
    for (const PublishPlan::Copy& copy : plan.copies) {
        const policy::ReadScope scope = m_engine.ScopeOfRead(copy.to);
        if (scope.scanned && DecideContent(m_engine, scope, m_world.ReadContent(copy.from)).undo == Undo::Quarantine)
            answer.notTaken.push_back(copy.from);
        else
            copies.push_back(copy);
    }
    std::vector<KeepJob> jobs(copies.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].path = copies[i].from;
    m_world.Keep(jobs, [] {});
    std::vector<BaselineFile> placed;
    std::unordered_set<std::string> folders;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const PublishPlan::Copy& copy = copies[i];
        // Folders the placing makes are baseline folders too.
        std::vector<std::string> missing;
        for (std::string folder = Parent(copy.to); !folder.empty() && m_world.Look(folder).kind == PathState::Absent; folder = Parent(folder))
            missing.push_back(folder);
        // Written from the stored copy, which is verified against the hash the administrator saw: a
        // staged file changed after the request is never placed. The baseline holds the time the
        // guard gave the file, so a write after it is a change.
        BaselineFile file;
        file.path = copy.to;
        file.size = jobs[i].size;
        file.lastWrite = m_world.Look(copy.from).lastWrite;
        file.hash = copy.hash;
        if (!jobs[i].kept || jobs[i].digest != copy.hash || !m_world.Restore(file)) {
            answer.notTaken.push_back(copy.from);
            continue;
        }
        ++answer.placed;
        // Where the rules let anyone write (a white-listed folder), the file is placed but not protected.
        if (m_engine.DecideChange(copy.to).refused) {
            placed.push_back(file);
            folders.insert(missing.begin(), missing.end());
        }
    }
    for (const std::string& path : answer.notTaken)
        Log(policy::Format(kTextPublishChanged, m_world.Shown(path).c_str()), GuardEvent::Error);

    if (!placed.empty())
        MoveBaseline(placed, folders);
    Log(policy::Format(kTextPublished, static_cast<unsigned long long>(answer.placed), m_world.Shown(request.source).c_str(),
                       m_world.Shown(request.target).c_str(), request.who.c_str()),
        GuardEvent::Action);
    return answer;
}

void GuardPasses::MoveBaseline(const std::vector<BaselineFile>& taken, const std::unordered_set<std::string>& newFolders)
{
    // The baseline rebuilt with the taken files in place of what it held at their paths.
    std::unordered_set<std::string> replaced;
    for (const BaselineFile& file : taken) {
        replaced.insert(policy::FoldCase(file.path));
        m_clean.erase(policy::FoldCase(file.path));
    }
    std::vector<BaselineFile> added = taken;
    for (const std::string& folder : newFolders) {
        if (m_baseline.Find(folder) != BaselineIndex::npos)
            continue;
        BaselineFile entry;
        entry.path = folder;
        entry.directory = true;
        entry.stored = false;
        added.push_back(entry);
        m_world.Watch(folder);
    }
    // Merged in the index's order, so that the moved index needs no sort: a publish of one page in
    // a site of ten thousand is that much quicker.
    std::stable_sort(added.begin(), added.end(),
                     [](const BaselineFile& a, const BaselineFile& b) { return policy::CompareFolded(a.path, b.path) < 0; });
    BaselineIndex moved;
    size_t next = 0;
    for (size_t i = 0; i < m_baseline.Count(); ++i) {
        const std::string_view path = m_baseline.PathOf(i);
        for (; next < added.size() && policy::CompareFolded(added[next].path, path) < 0; ++next)
            moved.Add(added[next]);
        if (!replaced.count(policy::FoldCase(std::string(path))))
            moved.Add(m_baseline.At(i));
    }
    for (; next < added.size(); ++next)
        moved.Add(added[next]);
    moved.Finish();
    m_baseline = std::move(moved);
    WriteIndexText(m_baseline, m_engine.Rules(), m_indexText);
    m_world.SaveIndex(m_indexText);
    m_statusDirty = true;
}

} // namespace guard
