// The start after an unclean stop reads the whole site: on several threads at once, so that a
// file's read waits on the disk while another is hashed.
#pragma once
#include "Digest.h"

#include <optional>
#include <string>
#include <vector>

namespace guard {

// hashes[i] for paths[i] (nullopt: unreadable); the calling thread is one of the threads.
void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes, unsigned threads);

} // namespace guard
