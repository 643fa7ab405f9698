/*
 * Keeps the instance handle in one shared variable, with the program's own module as the fallback;
 * resources are looked up in that same module.
 */
#include "AfxWinInit.h"

namespace {
HINSTANCE g_instance = nullptr;
}

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    g_instance = instance ? instance : GetModuleHandleA(nullptr);
    return g_instance != nullptr;
}

HINSTANCE AfxGetInstanceHandle() { return g_instance ? g_instance : GetModuleHandleA(nullptr); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
