/*
 * Drives a window program through one application object. The constructor registers it in g_app,
 * so it must exist before AfxWinMain runs. AfxWinMain fills in the instance handle and name, calls
 * InitInstance and, if that succeeds, enters Run, which finishes through ExitInstance.
 */
#include "CWinApp.h"

#include "AfxMessageBox.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName)
{
    g_app = this;
    // The lookup reads m_pMainWnd at each call, so a main window set later is still found.
    AfxSetMainWindowLookup([]() -> HWND {
        CWnd* main = AfxGetMainWnd();
        return main ? main->GetSafeHwnd() : nullptr;
    });
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    MSG message;
    // WM_QUIT gives 0 and an error gives -1; both end the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(instance, previous, commandLine, showCommand))
        return -1;
    app->m_hInstance = AfxGetInstanceHandle();
    if (!app->m_pszAppName)
        app->m_pszAppName = AfxGetAppName();
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
