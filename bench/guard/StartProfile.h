// Where a first start's time goes: the steps it is made of, each timed alone on the same site, so
// that the start's figure can be read against them.
#pragma once
#include "BenchFiles.h"

#include <string>

// Lists every folder of the site, as the start's walk does; seconds.
double TimedWalk(const std::string& root);

// Reads and hashes every file once on one thread, with the guard's own hash of a file; false when
// one could not be read.
bool HashEvery(const Tree& tree);

// Copies every file into a scratch tree and flushes each copy before the next is taken, on
// `threads` threads: a plain copy with the one durable step the baseline adds. Seconds, or -1.
double TimedFlushedCopy(const Tree& tree, const std::string& from, const std::string& to, size_t threads);

// Keeps every file into an empty baseline store in `folder`, as the first start keeps them. Seconds,
// or -1 when a file was not kept.
double TimedKeepAll(const Tree& tree, const std::string& folder);
