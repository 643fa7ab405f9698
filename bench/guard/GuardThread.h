// The guard's Run on a thread of its own, as the service runs it, while the benchmark writes.
#pragma once
#include "Guard.h"

#include <windows.h>

class GuardThread {
public:
    explicit GuardThread(guard::Guard& guard);
    ~GuardThread();
    GuardThread(const GuardThread&) = delete;
    GuardThread& operator=(const GuardThread&) = delete;

    // Ends Run and waits for it: the guard can then be read from this thread.
    void Stop();
    // The CPU time the thread has used, kernel and user, in seconds.
    double CpuSeconds() const;

private:
    static DWORD WINAPI Body(void* self);

    guard::Guard& m_guard;
    HANDLE m_stop;
    HANDLE m_thread;
};

// The CPU time the whole process has used, in seconds.
double ProcessCpuSeconds();
