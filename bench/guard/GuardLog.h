// What the guard's log says of the undo attempts that failed, and why: the benchmark prints it
// beside its verdict on the writes, since a failed attempt that a later one made good leaves no
// trace in the site.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct FailedAttempts {
    std::map<std::string, uint64_t> byReason;   // the reason as the guard words it (code page 936)
    uint64_t Logged() const;
};

// The size of the log now: where the lines of what follows begin.
uint64_t LogSize(const std::string& log);

// The failures logged from offset on, counted by reason; a line that tells how often a failure was
// repeated counts that many more.
FailedAttempts ReadFailedAttempts(const std::string& log, uint64_t offset);
