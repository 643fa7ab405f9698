/*
 * Hands the Windows entry point's arguments to AfxWinMain, whose result becomes the exit code.
 */
#include "CWinApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    return AfxWinMain(instance, previous, commandLine, showCommand);
}
