// The watchdog's keeper acts only once the host has been up for 5 minutes, the least "autoruntime":
// a test of what it does skips before then.
#pragma once

// Whether the host has been up long enough (10 s past the 5 minutes) for the keeper to act.
bool KeeperCanAct();

inline constexpr char kKeeperWouldNotActYet[] =
    "the host has been up for less than 5 minutes; the watchdog's keeper would not act yet";
