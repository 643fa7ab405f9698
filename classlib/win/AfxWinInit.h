// Program start-up of the class library, for dialog programs and console programs alike.
#pragma once
#include <windows.h>

// Records the program's instance handle; TRUE when the program can go on.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The handle AfxWinInit recorded, or the program's own module before it ran.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
