// Where the filter's event-log reports go: the Windows event log in the service, a recorder in
// tests (Wine stores no events).
#pragma once

namespace ff {

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void Report(bool warning, const char* text) = 0;
};

// Events of the source qelFileMon, information or warning type.
class WindowsEventSink : public EventSink {
public:
    void Report(bool warning, const char* text) override;
};

} // namespace ff
