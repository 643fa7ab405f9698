// The start after an unclean stop reads the whole site and every stored copy: both on several
// threads at once, so that a file's read waits on the disk while another is hashed.
#pragma once
#include "Digest.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace guard {

// hashes[i] for paths[i] (nullopt: unreadable); intact[j]: objectPath(objects[j]) hashes to objects[j].
void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes, const std::vector<Digest>& objects,
             std::vector<bool>& intact, const std::function<bool(const Digest&)>& objectIntact, unsigned threads);

} // namespace guard
