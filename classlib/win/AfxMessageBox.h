// Modal message boxes captioned with the application name and owned by the active window or,
// when another program is in the foreground, by the application's main window (or the dialog open
// over it), so that the box always blocks the window that asked.
#pragma once
#include <windows.h>

// The program file's name without folder and extension, e.g. "qelFileMonConfig".
const char* AfxGetAppName();

int AfxMessageBox(const char* text, unsigned type = 0 /* MB_OK */, unsigned helpId = 0);

// Where the application's main window is found; the application object sets it.
using MainWindowLookup = HWND (*)();
void AfxSetMainWindowLookup(MainWindowLookup lookup);

// The owner a message box gets now.
HWND AfxMessageBoxOwner();
