/*
 * Carries the watchdog through its life as a service. Body creates the stop event, reports
 * running, stores the ini path, starts the keeper thread and then blocks until a stop. The free
 * functions all act on the one object behind Watchdog(), so the dispatcher, the control handler
 * and the keeper share its state. A keeper that cannot go on comes back through KeeperFailed,
 * which asks that same object to stop with an error.
 */
#include "ServiceRuntime.h"

#include "EventLog.h"
#include "FilterKeeper.h"
#include "LogWriter.h"
#include "ProductFacts.h"
#include "ProgramPath.h"
#include "Texts.h"
#include "Timing.h"

#include <cstring>

namespace wd {

RuntimeApi WindowsRuntimeApi() { return {AfxBeginThread, FilterKeeper}; }

RuntimeApi& CurrentRuntimeApi()
{
    static RuntimeApi api = WindowsRuntimeApi();
    return api;
}

} // namespace wd

namespace {

// Body fills this before it creates the keeper thread, which is why it needs no lock; it is empty
// until then.
char g_iniPath[wd::kPathBufferChars] = {};

// ERROR_UNHANDLED_EXCEPTION, which the cross compiler's headers lack.
constexpr DWORD kKeeperCrashed = 574;

class WatchdogService : public CServiceBase {
public:
    WatchdogService()
        : CServiceBase(product::kWatchdogService, SERVICE_ACCEPT_STOP, wd::kStartPendingWaitHintMs, 0) {}

    void Body() override;

protected:
    void OnHandlerNotRegistered() override { EventLogError(wd::events::kHandlerNotRegistered); }

private:
    // Reports stopped with the error the service gave up on; the event (information, as the
    // trace around it) is written first, with the error as its code.
    void GiveUp(const char* event, DWORD error)
    {
        if (event) {
            SetLastError(error);
            EventLogInfo(event);
        }
        ReportState(SERVICE_STOPPED, 0, error);
    }
};

WatchdogService& Watchdog()
{
    // Built on first use, so every entry point reaches the same object whichever runs first.
    static WatchdogService service;
    return service;
}

void WatchdogService::Body()
{
    EventLogInfo(wd::events::kSvcInitBegins);

    if (!CreateStopEvent()) {
        // No event is written here; the error travels only in the stopped report.
        GiveUp(nullptr, GetLastError());
        return;
    }
    ReportState(SERVICE_RUNNING, 0);

    CString path;
    if (!wd::GetOwnPath(path)) {
        GiveUp(wd::events::kSvcInitNoPath, GetLastError());
        return;
    }
    CString iniPath = wd::FolderOf(path) + "\\" + product::kIniFileName;
    iniPath.Replace("\\\\", "\\");
    iniPath.Replace("\\\\", "\\");
    // At most 259 characters pass, which leaves room in the 260-byte buffer for the terminator
    // copied below.
    if (iniPath.GetLength() >= wd::kPathBufferChars) {
        GiveUp(wd::events::kSvcInitPathTooLong, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    std::memcpy(g_iniPath, iniPath.GetString(), static_cast<size_t>(iniPath.GetLength()) + 1);

    // Without a keeper the service would only pretend to protect: report the failure and stop.
    if (!StartKeeperThread()) {
        // Read before the event is written, since that call may change the last error. If it is 0,
        // a memory error is reported instead, because a zero exit code would look like a normal
        // stop.
        DWORD error = GetLastError();
        EventLogError(wd::events::kKeeperNotStarted);
        ReportState(SERVICE_STOPPED, 0, error ? error : ERROR_NOT_ENOUGH_MEMORY);
        return;
    }

    WaitForStop();
    ReportState(SERVICE_STOPPED, 0, ExitCodeOfStop());
    EventLogInfo(wd::events::kSvcInitReturns);
}

} // namespace

const char* IniPath() { return g_iniPath; }

void WINAPI ServiceEntry(DWORD, LPSTR*) { Watchdog().Main(); }

void SetSvcState(DWORD state, DWORD waitHintMs) { Watchdog().ReportState(state, waitHintMs); }

void WINAPI SvcControl(DWORD control) { Watchdog().HandleControl(control); }

void SvcInit() { Watchdog().Body(); }

bool RunWatchdogService() { return Watchdog().RunDispatcher(); }

bool StartKeeperThread()
{
    // The record lives on this stack and the keeper gets its address, so this function must not
    // return before the keeper has signalled the event.
    KeeperStartRecord record = {CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (!record.started)
        return false;
    wd::RuntimeApi& api = wd::CurrentRuntimeApi();
    CWinThread* thread = api.beginThread(api.keeper, &record, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    if (!thread) {
        // CloseHandle may overwrite the thread's last error, which Body reads for its exit code,
        // so it is saved and put back.
        DWORD error = GetLastError();
        CloseHandle(record.started);
        SetLastError(error);
        return false;
    }
    // There is no timeout: a keeper routine that never signals would hang the service start. After
    // signalling, it must not use the record or the event again.
    WaitForSingleObject(record.started, INFINITE);
    CloseHandle(record.started);
    return true;
}

void KeeperFailed(const char* what)
{
    try {
        CString line;
        line.Format(wd::logline::kKeeperFailed, what);
        WriteLog(line, "", product::kWatchdogLogFileName, wd::kKeeperLogLimit);
        CString event;
        event.Format(wd::events::kKeeperFailed, what);
        // Set after the log line and the formatting, either of which could change the code, so
        // that the event carries this one.
        SetLastError(kKeeperCrashed);
        EventLogError(event);
    } catch (...) {
        // Out of memory even for the report: stopping with the error is what matters.
    }
    // Placed outside the try so that the service stops even when neither report could be written.
    Watchdog().StopWithError(kKeeperCrashed);
}
