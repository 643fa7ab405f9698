#include "CqelFileMonConfigApp.h"

#include "CqelFileMonDlg.h"

#include <commctrl.h>

BOOL CqelFileMonConfigApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    CqelFileMonDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // No message loop: the program ends with its main window.
    return FALSE;
}
