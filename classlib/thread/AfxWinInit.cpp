#include "AfxThread.h"

// For programs without an application object (console programs, services). Weak, so that the
// application-object library's own AfxWinInit takes its place where a program links both.
__attribute__((weak)) BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return instance != nullptr || GetModuleHandleA(nullptr) != nullptr;
}
