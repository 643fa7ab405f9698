// The filter keeper thread: keeps qelFileMon running while "autorun" is 1.
#pragma once
#include <windows.h>

// Handed to the keeper thread by the thread that starts it; valid only until `started` is set.
struct KeeperStartRecord {
    HANDLE started;
};

// Thread entry; the parameter is a KeeperStartRecord*. Never returns.
UINT FilterKeeper(LPVOID param);
