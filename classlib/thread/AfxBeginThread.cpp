/*
 * Runs a caller's function on a new thread, with a heap-allocated CWinThread as the link between
 * the two threads. AfxBeginThread creates the thread suspended, stores its handle and id, sets the
 * priority and only then lets it run. ThreadStart calls the function and afterwards deletes the
 * object if m_bAutoDelete is set.
 */
#include "AfxThread.h"

#include <process.h>

namespace {

unsigned __stdcall ThreadStart(void* arg)
{
    CWinThread* thread = static_cast<CWinThread*>(arg);
    UINT result = thread->m_pfnThreadProc(thread->m_pThreadParams);
    // The flag is read only after the function returns, so a caller that wants to keep the object
    // can start suspended, clear the flag and then resume.
    if (thread->m_bAutoDelete)
        delete thread;
    return result;
}

} // namespace

CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                           DWORD createFlags, LPSECURITY_ATTRIBUTES security)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CWinThread* thread = new CWinThread(proc, param);
    // Always created suspended so the priority is set before the thread runs any of its code.
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(security, stackSize, ThreadStart, thread, CREATE_SUSPENDED, &id);
    if (!handle) {
        // Saved before the delete, which may change the thread's last-error code.
        DWORD error = GetLastError();
        delete thread;
        SetLastError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    thread->m_hThread = reinterpret_cast<HANDLE>(handle);
    thread->m_nThreadID = id;
    if (priority != THREAD_PRIORITY_NORMAL)
        thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}
