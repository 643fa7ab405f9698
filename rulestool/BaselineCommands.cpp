// baseline accept: the administrator's word that the current content of files is to be the
// baseline. Left as a request in the locked Baseline folder (only an administrator can write it),
// with each file's hash as the administrator saw it; a running guard takes it at once, else its next
// start does (load.bat).
// A file changed again before then is not taken, so the request never lets through what came after.
#include "AcceptRequest.h"
#include "BaselineTexts.h"
#include "Commands.h"
#include "GuardFiles.h"
#include "ProductFacts.h"
#include "Win32FileSystem.h"
#include "WholeFile.h"

#include <windows.h>

namespace rules {

std::string UserAndTime()
{
    wchar_t name[257] = {};
    DWORD length = 257;
    std::string user;
    if (!GetUserNameW(name, &length) || !policy::NarrowName(name, user))
        user = "?";
    SYSTEMTIME t;
    GetLocalTime(&t);
    return user + " " + Format("%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

int RunBaseline(const ToolCommand& command, Console& console)
{
    const std::string requestPath = std::string(product::kBaselineFolder) + "\\accept.txt";
    guard::AcceptRequest request;
    // A request already waiting is added to, never lost.
    std::string waiting;
    if (guard::ReadSmallFile(requestPath, waiting))
        if (const std::optional<guard::AcceptRequest> earlier = guard::ParseAcceptRequest(waiting))
            request = *earlier;
    request.who = UserAndTime();
    request.all = request.all || command.operands.empty();
    for (const std::string& operand : command.operands) {
        guard::AcceptRequest::File file;
        file.path = FullPath(operand);
        if (!guard::HashFile(file.path, file.hash)) {
            console.Err(Format(kTextAcceptUnreadable, file.path.c_str(), static_cast<unsigned long>(GetLastError())));
            return kExitError;
        }
        for (auto it = request.files.begin(); it != request.files.end();)
            it = it->path == file.path ? request.files.erase(it) : it + 1;
        request.files.push_back(file);
    }
    const std::string text = guard::FormatAcceptRequest(request);
    if (ReplaceWholeFile(requestPath.c_str(), text.data(), text.size()) != 1) {
        console.Err(Format(kTextAcceptNotWritten, requestPath.c_str(), static_cast<unsigned long>(GetLastError())));
        return kExitError;
    }
    console.Out(request.all ? std::string(kTextAcceptAllRecorded) : Format(kTextAcceptRecorded, static_cast<int>(request.files.size())));
    // A running guard takes the request at once and removes it.
    if (GuardRunning()) {
        for (const ULONGLONG until = GetTickCount64() + 30000; GetTickCount64() < until; Sleep(5)) {
            if (GetFileAttributesW(policy::WidePath(requestPath).c_str()) == INVALID_FILE_ATTRIBUTES) {
                console.Out(kTextAcceptTakenNow);
                return kExitClean;
            }
        }
    }
    console.Out(kTextAcceptWhen);
    return kExitClean;
}

} // namespace rules
