// The application: runs the main window as a modal dialog and ends when it closes.
#pragma once
#include "CWinApp.h"

class CqelFileMonConfigApp : public CWinApp {
public:
    CqelFileMonConfigApp() = default;

    BOOL InitInstance() override;
};
