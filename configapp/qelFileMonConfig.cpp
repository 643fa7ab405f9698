#include "CqelFileMonConfigApp.h"

// The one application object, run by WinMain.
CqelFileMonConfigApp theApp;
