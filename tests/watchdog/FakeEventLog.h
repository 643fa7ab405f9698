// Records what the watchdog reports to the event log, in place of the Windows calls.
#pragma once
#include "EventLog.h"

#include <mutex>
#include <string>
#include <vector>

struct RecordedEvent {
    WORD type;
    WORD category;
    DWORD id;
    bool hasUser;
    bool hasData;
    std::vector<std::string> strings;
};

class FakeEventLog {
public:
    // Installs itself; the Windows calls come back when it goes out of scope.
    FakeEventLog();
    ~FakeEventLog();

    std::vector<RecordedEvent> Events();
    int registrations = 0;
    int deregistrations = 0;
    int failRegistrations = 0; // the next this many registrations fail
    bool deregisteredWrongHandle = false;

private:
    static HANDLE Register(LPCSTR server, LPCSTR source);
    static BOOL Report(HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCSTR*, LPVOID);
    static BOOL Deregister(HANDLE);

    std::mutex m_lock;
    std::vector<RecordedEvent> m_events;
};
