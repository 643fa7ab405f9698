#include "KeywordSet.h"

#include <algorithm>
#include <map>
#include <queue>

namespace policy {

namespace {
// The trie of the distinct pieces, over byte classes, as it grows.
struct Trie {
    explicit Trie(uint32_t classes) : classCount(classes) { AddNode(); }

    uint32_t AddNode()
    {
        child.insert(child.end(), classCount, -1);
        patterns.emplace_back();
        return static_cast<uint32_t>(patterns.size() - 1);
    }

    uint32_t classCount;
    std::vector<int32_t> child;                  // [node * classCount + class], -1 for none
    std::vector<std::vector<uint32_t>> patterns; // distinct pieces that end at each node
};
}

KeywordSet::KeywordSet(std::vector<std::string> keywords, size_t maxGap)
    : m_keywords(std::move(keywords)), m_maxGap(maxGap)
{
    std::vector<std::vector<std::string>> pieces;
    pieces.reserve(m_keywords.size());
    for (const std::string& keyword : m_keywords)
        pieces.push_back(KeywordPieces(keyword));
    Compile(pieces);
}

void KeywordSet::Compile(const std::vector<std::vector<std::string>>& pieces)
{
    // Byte classes: one per folded byte that occurs in a piece, class 0 for all others.
    for (const auto& keyword : pieces)
        for (const std::string& piece : keyword)
            for (unsigned char b : piece)
                if (!m_class[b])
                    m_class[b] = static_cast<uint8_t>(m_classCount++);
    for (int b = 'A'; b <= 'Z'; ++b)
        m_class[b] = m_class[b + 32];

    // Distinct pieces and every place they stand in a keyword; rings for all but last pieces.
    std::map<std::string, uint32_t> ids;
    std::vector<std::vector<PieceEnd>> usesOf;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const uint32_t count = static_cast<uint32_t>(pieces[k].size());
        const uint32_t firstRing = static_cast<uint32_t>(m_rings.size());
        for (uint32_t p = 0; p < count; ++p) {
            const std::string& piece = pieces[k][p];
            auto found = ids.emplace(piece, static_cast<uint32_t>(usesOf.size()));
            if (found.second)
                usesOf.emplace_back();
            usesOf[found.first->second].push_back(
                {static_cast<uint32_t>(k), p, static_cast<uint32_t>(piece.size()), count, firstRing});
            if (p + 1 < count) {
                const uint32_t capacity = static_cast<uint32_t>(pieces[k][p + 1].size()) + 1;
                m_rings.push_back({m_slotCount, capacity});
                m_slotCount += capacity;
            }
        }
    }

    Trie trie(m_classCount);
    for (const auto& entry : ids) {
        uint32_t node = 0;
        for (unsigned char b : entry.first) {
            const size_t edge = node * m_classCount + m_class[b];
            if (trie.child[edge] < 0) {
                const uint32_t added = trie.AddNode();   // grows child: no reference into it lives across
                trie.child[edge] = static_cast<int32_t>(added);
            }
            node = static_cast<uint32_t>(trie.child[edge]);
        }
        trie.patterns[node].push_back(entry.second);
    }

    // Breadth first: failure links, full transitions, and the pieces each node ends (its own and
    // those of its failure chain).
    const uint32_t nodes = static_cast<uint32_t>(trie.patterns.size());
    std::vector<uint32_t> fail(nodes, 0), order;
    std::vector<uint32_t> next(static_cast<size_t>(nodes) * m_classCount, 0);
    order.reserve(nodes);
    std::queue<uint32_t> pending;
    pending.push(0);
    while (!pending.empty()) {
        const uint32_t node = pending.front();
        pending.pop();
        order.push_back(node);
        if (node != 0) {
            const auto& inherited = trie.patterns[fail[node]];
            trie.patterns[node].insert(trie.patterns[node].end(), inherited.begin(), inherited.end());
        }
        for (uint32_t c = 0; c < m_classCount; ++c) {
            const int32_t child = trie.child[node * m_classCount + c];
            const uint32_t viaFail = node == 0 ? 0 : next[fail[node] * m_classCount + c];
            if (child < 0) {
                next[node * m_classCount + c] = viaFail;
                continue;
            }
            next[node * m_classCount + c] = static_cast<uint32_t>(child);
            fail[static_cast<uint32_t>(child)] = viaFail;
            pending.push(static_cast<uint32_t>(child));
        }
    }

    // Number the states: those that end no piece, then those that end only later pieces, then
    // those that end a first piece. The hot loops tell them apart by one comparison. The root stays 0.
    auto endsFirstPiece = [&](uint32_t node) {
        for (uint32_t pattern : trie.patterns[node])
            for (const PieceEnd& use : usesOf[pattern])
                if (use.piece == 0)
                    return true;
        return false;
    };
    std::vector<uint32_t> number(nodes);
    std::vector<uint32_t> outputOrder;
    uint32_t plain = 0;
    for (uint32_t node : order)
        if (trie.patterns[node].empty())
            number[node] = plain++;
    for (bool starting : {false, true})
        for (uint32_t node : order)
            if (!trie.patterns[node].empty() && endsFirstPiece(node) == starting)
                outputOrder.push_back(node);
    uint32_t numbered = plain;
    uint32_t firstStarting = plain;
    for (uint32_t node : outputOrder) {
        if (!endsFirstPiece(node))
            ++firstStarting;
        number[node] = numbered++;
        // First pieces before later ones: the stream skips the later ones while no chain is alive.
        const uint32_t first = static_cast<uint32_t>(m_uses.size());
        for (bool later : {false, true}) {
            if (later)
                m_outputs.push_back({first, static_cast<uint32_t>(m_uses.size())});
            for (uint32_t pattern : trie.patterns[node])
                for (const PieceEnd& use : usesOf[pattern])
                    if ((use.piece > 0) == later)
                        m_uses.push_back(use);
        }
    }
    m_outputs.push_back({static_cast<uint32_t>(m_uses.size()), static_cast<uint32_t>(m_uses.size())});
    for (const PieceEnd& use : m_uses)
        m_longestPiece = std::max(m_longestPiece, use.length);
    m_firstOutput = plain * m_classCount;
    m_firstStarting = firstStarting * m_classCount;

    m_next.assign(next.size(), 0);
    for (uint32_t node = 0; node < nodes; ++node)
        for (uint32_t c = 0; c < m_classCount; ++c)
            m_next[number[node] * m_classCount + c] = number[next[node * m_classCount + c]] * m_classCount;
}

} // namespace policy
