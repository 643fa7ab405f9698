// The filter keeper thread: keeps qelFileMon running while "autorun" is 1.
#pragma once
#include <windows.h>

// Handed to the keeper thread by the thread that starts it; valid only until `started` is set.
struct KeeperStartRecord {
    HANDLE started;
};

// Thread entry; the parameter is a KeeperStartRecord*. Returns only when an exception ended the
// keeper, after stopping the service with an error.
UINT FilterKeeper(LPVOID param);
