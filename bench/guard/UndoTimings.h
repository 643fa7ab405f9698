// How long the guard takes to undo a write: this process writes through the ordinary file API and
// looks, every millisecond, for the file to be taken away or put back.
#pragma once
#include <string>
#include <vector>

// How long a write is given to be undone.
inline constexpr double kUndoTimeoutSeconds = 10;

struct UndoSeries {
    std::vector<double> ms;   // write to undone, one per write that was undone within the wait
    int late = 0;             // writes still standing when the wait ran out
    int refused = 0;          // writes that could not be made (the guard held the file): nothing to undo
};

// Writes new files (forbidden: the folder is under strict protection) one after another, each once
// the one before is gone.
UndoSeries TimeNewFiles(const std::string& folder, int writes);

// Drops the same web shell under new names into a keyword-monitored folder, each once the one before
// has been taken to quarantine.
UndoSeries TimeDroppedShells(const std::string& folder, int writes, const std::string& page);

// Writes other bytes over a protected file, each time once its own bytes are back.
UndoSeries TimeChangedFile(const std::string& path, int writes);

struct StormResult {
    double writeSeconds = 0;    // to write them all
    double undoneSeconds = 0;   // from the first write until none is left
    size_t left = 0;            // still there when the wait ran out
};

// Drops files named storm_NNNN.php into a folder as fast as they can be written.
StormResult DropStorm(const std::string& folder, int files, double timeoutSeconds);

// Seconds on a steady clock.
double Now();
// The value below which the share p (0..1) of the values lie, nearest rank.
double Percentile(std::vector<double> values, double p);
