/*
 * Runs the guard's loop on a second thread from construction until Stop, and turns Windows CPU
 * times into seconds.
 */
#include "GuardThread.h"

namespace {
double Seconds(const FILETIME& kernel, const FILETIME& user)
{
    // A FILETIME is two 32-bit halves counting units of 100 ns, so 10,000,000 units make one
    // second.
    auto value = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(value(kernel) + value(user)) / 1e7;
}
}

// Members are initialized in declaration order, so the event exists before the thread that passes
// it to Run starts.
GuardThread::GuardThread(guard::Guard& guard)
    : m_guard(guard), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_thread(CreateThread(nullptr, 0, &GuardThread::Body, this, 0, nullptr))
{
}

// Stop must finish waiting before the handles close.
GuardThread::~GuardThread()
{
    Stop();
    CloseHandle(m_thread);
    CloseHandle(m_stop);
}

DWORD WINAPI GuardThread::Body(void* self)
{
    auto* thread = static_cast<GuardThread*>(self);
    thread->m_guard.Run(thread->m_stop);
    return 0;
}

void GuardThread::Stop()
{
    SetEvent(m_stop);
    m_guard.Wake();
    WaitForSingleObject(m_thread, INFINITE);
}

double GuardThread::CpuSeconds() const
{
    FILETIME created, exited, kernel, user;
    return GetThreadTimes(m_thread, &created, &exited, &kernel, &user) ? Seconds(kernel, user) : -1;
}

double ProcessCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    return GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) ? Seconds(kernel, user) : -1;
}
