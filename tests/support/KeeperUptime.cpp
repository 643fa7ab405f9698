/*
 * Compares the milliseconds since boot with 300000 + 10000 = 310000.
 */
#include "KeeperUptime.h"

#include <windows.h>

bool KeeperCanAct() { return GetTickCount64() >= 5 * 60000 + 10000; }
