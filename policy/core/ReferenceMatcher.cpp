#include "ReferenceMatcher.h"

#include <algorithm>

namespace policy {

namespace {
constexpr long long kUnknown = -2;
constexpr long long kNone = -1;

class ChainSearch {
public:
    ChainSearch(const std::vector<std::string>& pieces, std::string_view content, size_t maxGap)
        : m_pieces(pieces), m_content(content), m_maxGap(static_cast<long long>(maxGap)),
          m_memo(pieces.size(), std::vector<long long>(content.size() + 1, kUnknown))
    {
    }

    // The latest start of the first piece over every chain whose piece k starts at `at`; kNone
    // when there is no such chain.
    long long LatestStart(size_t k, long long at)
    {
        long long& memo = m_memo[k][static_cast<size_t>(at)];
        if (memo != kUnknown)
            return memo;
        memo = kNone;
        if (!OccursAt(m_pieces[k], at))
            return memo;
        if (k == 0)
            return memo = at;
        const long long before = static_cast<long long>(m_pieces[k - 1].size());
        // Every end of the piece before: not after `at`, at most the gap before it.
        for (long long end = at; end >= before && at - end <= m_maxGap; --end)
            memo = std::max(memo, LatestStart(k - 1, end - before));
        return memo;
    }

private:
    bool OccursAt(const std::string& piece, long long at) const
    {
        if (at < 0 || static_cast<size_t>(at) + piece.size() > m_content.size())
            return false;
        for (size_t i = 0; i < piece.size(); ++i)
            if (FoldByte(static_cast<unsigned char>(m_content[static_cast<size_t>(at) + i])) !=
                static_cast<unsigned char>(piece[i]))
                return false;
        return true;
    }

    const std::vector<std::string>& m_pieces;
    std::string_view m_content;
    long long m_maxGap;
    std::vector<std::vector<long long>> m_memo;
};
}

std::optional<KeywordMatch> ReferenceFindKeyword(const std::vector<std::string>& keywords, std::string_view content,
                                                 size_t maxGap)
{
    std::optional<KeywordMatch> best;
    size_t bestEnd = 0;
    for (size_t k = 0; k < keywords.size(); ++k) {
        const std::vector<std::string> pieces = KeywordPieces(keywords[k]);
        if (pieces.empty())
            continue;
        ChainSearch search(pieces, content, maxGap);
        const size_t lastLength = pieces.back().size();
        // The first end of the last piece that closes a chain; a later keyword must end earlier.
        for (size_t end = lastLength; end <= content.size() && (!best || end < bestEnd); ++end) {
            const long long start = search.LatestStart(pieces.size() - 1, static_cast<long long>(end - lastLength));
            if (start != kNone) {
                best = KeywordMatch{k, static_cast<uint64_t>(start)};
                bestEnd = end;
                break;
            }
        }
    }
    return best;
}

} // namespace policy
