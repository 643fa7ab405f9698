// The start after an unclean stop reads the whole site: on several threads at once, so that a
// file's read waits on the disk while another is hashed.
#pragma once
#include "Digest.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace guard {

// hashes[i] for paths[i] (nullopt: unreadable). meanwhile, when given, runs on the calling thread
// while the others hash; then it hashes too.
void HashAll(const std::vector<std::string>& paths, std::vector<std::optional<Digest>>& hashes,
             const std::function<void()>& meanwhile, unsigned threads);

} // namespace guard
