/*
 * Shows message boxes with a caption worked out once from the program's path and an owner chosen
 * at each call. The main window is reached through a registered callback, so no application object
 * is needed here.
 */
#include "AfxMessageBox.h"

#include <windows.h>

#include <cstring>

const char* AfxGetAppName()
{
    static char name[MAX_PATH + 1];
    if (!name[0]) {
        char path[MAX_PATH + 1] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        const char* base = path;
        // CharNextA steps over whole characters, so the second byte of a double-byte character is
        // not taken for a backslash.
        for (const char* p = path; *p; p = CharNextA(p)) {
            if (*p == '\\' || *p == '/' || *p == ':')
                base = p + 1;
        }
        lstrcpynA(name, base, MAX_PATH);
        // Only the last extension goes: "tool.v2.exe" becomes "tool.v2".
        char* dot = std::strrchr(name, '.');
        if (dot)
            *dot = '\0';
    }
    return name;
}

namespace {
MainWindowLookup g_mainWindow = nullptr;
}

void AfxSetMainWindowLookup(MainWindowLookup lookup) { g_mainWindow = lookup; }

HWND AfxMessageBoxOwner()
{
    if (HWND active = GetActiveWindow())
        return active;
    HWND main = g_mainWindow ? g_mainWindow() : nullptr;
    return main && IsWindow(main) ? GetLastActivePopup(main) : nullptr;
}

int AfxMessageBox(const char* text, unsigned type, unsigned /*helpId*/)
{
    return MessageBoxA(AfxMessageBoxOwner(), text, AfxGetAppName(), type);
}
