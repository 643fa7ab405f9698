// The keyword semantics written out plainly, by backtracking over every chain of pieces: slow, for
// tests and fuzzing against KeywordStream.
#pragma once
#include "KeywordPieces.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace policy {

// Picks the same match as KeywordStream (see KeywordStream.h).
std::optional<KeywordMatch> ReferenceFindKeyword(const std::vector<std::string>& keywords, std::string_view content,
                                                 size_t maxGap = kMaxKeywordGap);

} // namespace policy
