// A service control manager or service handle, closed when it goes out of scope, so that every
// ending of an operation closes what it opened.
#pragma once
#include <windows.h>

namespace wd {

class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;

    void reset(SC_HANDLE handle)
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
        m_handle = handle;
    }
    explicit operator bool() const { return m_handle != nullptr; }
    SC_HANDLE get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

// Ends a wait on a pending state: sleeps one poll step at a time while the state is `pending`,
// at most kMaxPendingSleeps times, re-reading the status after each sleep but the last.
// False when a re-read failed (its error is then the thread's last error).
bool WaitWhilePending(SC_HANDLE service, SERVICE_STATUS& status, DWORD pending);

} // namespace wd
