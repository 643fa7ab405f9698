#include "AfxThread.h"

// For programs without an application object (console programs, services); the application-
// object library has its own, so a program links one or the other.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return instance != nullptr || GetModuleHandleA(nullptr) != nullptr;
}
