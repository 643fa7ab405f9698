// Where the filter's event-log reports go: the Windows event log in the service, a recorder in
// tests (Wine stores no events).
#pragma once
#include "Guard.h"

namespace ff {

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void Report(bool warning, const char* text) = 0;
    // What the guard did, would do in audit mode, or could not do.
    virtual void ReportGuard(guard::GuardEvent kind, const char* text) = 0;
};

// Events of the source qelFileMon, information or warning type.
class WindowsEventSink : public EventSink {
public:
    void Report(bool warning, const char* text) override;
    void ReportGuard(guard::GuardEvent kind, const char* text) override;
};

} // namespace ff
