// The application object: one global instance, run by WinMain.
#pragma once
#include "AfxWinInit.h"
#include "CWnd.h"

class CWinApp {
public:
    // Without a name, the program file's name without its extension is used.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // FALSE ends the program without running the message loop.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    const char* m_pszAppName;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
