// baseline publish SOURCE TARGET: the staged file or folder goes into the protected site by the
// running guard's hand, which moves the baseline in the same step. The request lies in the locked
// Baseline folder (only an administrator can write it) with each staged file's hash as seen here; the
// guard places only files that still match, and answers beside it. The guard must be running: a
// publish is never left for a later start.
#include "BaselineTexts.h"
#include "Commands.h"
#include "GuardFiles.h"
#include "ProductFacts.h"
#include "PublishRequest.h"
#include "Win32FileSystem.h"
#include "WholeFile.h"

#include <windows.h>

namespace rules {

namespace {

constexpr DWORD kAnswerWaitMs = 30000;
constexpr DWORD kAnswerPollMs = 5;

} // namespace

bool GuardRunning()
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return false;
    SC_HANDLE service = OpenServiceA(manager, product::kFilterService, SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    const bool running = service && QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return running;
}

namespace {

// Every file below the staged folder with its hash; false, said on the console, at a link or a read
// that fails.
bool Staged(const std::string& folder, const std::string& relative, guard::PublishRequest& request, Console& console)
{
    policy::Win32FileSystem files;
    std::vector<policy::DirectoryEntry> entries;
    const std::string here = relative.empty() ? folder : folder + "\\" + relative;
    if (!files.List(here, entries)) {
        console.Err(Format(kTextPublishUnreadable, here.c_str(), static_cast<unsigned long>(GetLastError())));
        return false;
    }
    for (const policy::DirectoryEntry& entry : entries) {
        const std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
        const std::string path = folder + "\\" + name;
        if (entry.isLink) {
            console.Err(Format(kTextPublishLink, path.c_str()));
            return false;
        }
        if (entry.isDirectory) {
            if (!Staged(folder, name, request, console))
                return false;
            continue;
        }
        guard::PublishRequest::File file;
        file.relative = name;
        if (!guard::HashFile(path, file.hash)) {
            console.Err(Format(kTextPublishUnreadable, path.c_str(), static_cast<unsigned long>(GetLastError())));
            return false;
        }
        request.files.push_back(file);
    }
    return true;
}

} // namespace

int RunPublish(const ToolCommand& command, Console& console)
{
    guard::PublishRequest request;
    request.who = UserAndTime();
    request.source = FullPath(command.operands[0]);
    request.target = FullPath(command.operands[1]);
    for (std::string* path : {&request.source, &request.target})
        while (path->size() > 3 && path->back() == '\\')
            path->pop_back();
    const guard::PathState source = guard::LookAt(request.source);
    if (source.kind == guard::PathState::Link) {
        console.Err(Format(kTextPublishLink, request.source.c_str()));
        return kExitError;
    }
    if (source.kind == guard::PathState::File) {
        guard::PublishRequest::File file;
        if (!guard::HashFile(request.source, file.hash)) {
            console.Err(Format(kTextPublishUnreadable, request.source.c_str(), static_cast<unsigned long>(GetLastError())));
            return kExitError;
        }
        request.files.push_back(file);
    } else if (source.kind != guard::PathState::Directory) {
        console.Err(Format(kTextPublishNoSource, request.source.c_str()));
        return kExitError;
    } else if (!Staged(request.source, std::string(), request, console)) {
        return kExitError;
    }
    // The target's folders as they stand now; the guard looks again before it writes.
    for (std::string folder = request.target, parent; !folder.empty(); folder = parent) {
        if (guard::LookAt(folder).kind == guard::PathState::Link) {
            console.Err(Format(kTextPublishLink, folder.c_str()));
            return kExitError;
        }
        parent = guard::ParentFolderOf(folder);
        if (parent == folder)
            break;
    }
    if (!GuardRunning()) {
        console.Err(kTextPublishGuardStopped);
        return kExitError;
    }

    const std::string folder = product::kBaselineFolder;
    const std::string requestPath = folder + "\\" + guard::kPublishRequestName;
    const std::string answerPath = folder + "\\" + guard::kPublishAnswerName;
    DeleteFileW(policy::WidePath(answerPath).c_str());
    const std::string text = guard::FormatPublishRequest(request);
    if (ReplaceWholeFile(requestPath.c_str(), text.data(), text.size()) != 1) {
        console.Err(Format(kTextPublishNotWritten, requestPath.c_str(), static_cast<unsigned long>(GetLastError())));
        return kExitError;
    }
    std::optional<guard::PublishAnswer> answer;
    for (const ULONGLONG until = GetTickCount64() + kAnswerWaitMs; !answer && GetTickCount64() < until;) {
        std::string reply;
        if (guard::ReadSmallFile(answerPath, reply))
            answer = guard::ParsePublishAnswer(reply);
        if (!answer)
            Sleep(kAnswerPollMs);
    }
    if (!answer) {
        // Taken back, so that no later start finds it: a publish happens now or not at all.
        DeleteFileW(policy::WidePath(requestPath).c_str());
        console.Err(kTextPublishNoAnswer);
        return kExitError;
    }
    DeleteFileW(policy::WidePath(answerPath).c_str());
    if (!answer->refused.empty()) {
        console.Err(Format(kTextPublishRefused, answer->refused.c_str()));
        return kExitError;
    }
    for (const std::string& path : answer->notTaken)
        console.Err(Format(kTextPublishNotTaken, path.c_str()));
    console.Out(Format(kTextPublishDone, static_cast<unsigned long long>(answer->placed), request.target.c_str()));
    return answer->notTaken.empty() ? kExitClean : kExitError;
}

} // namespace rules
