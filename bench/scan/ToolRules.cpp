#include "ToolRules.h"

#include "KeywordPieces.h"

#include <cstdio>

namespace {
std::string HexPiece(const std::string& piece)
{
    std::string out;
    char text[16];
    for (unsigned char b : piece) {
        if (b >= 'a' && b <= 'z')
            std::snprintf(text, sizeof text, "(%02X|%02X) ", b, b - 32);
        else
            std::snprintf(text, sizeof text, "%02X ", b);
        out += text;
    }
    return out;
}
}

std::string YaraHexRules(const std::vector<std::string>& keywords)
{
    std::string rules;
    const std::string jump = "[0-" + std::to_string(policy::kMaxKeywordGap) + "] ";
    for (size_t k = 0; k < keywords.size(); ++k) {
        const std::vector<std::string> pieces = policy::KeywordPieces(keywords[k]);
        if (pieces.empty())
            continue;
        std::string hex;
        for (const std::string& piece : pieces)
            hex += (hex.empty() ? "" : jump) + HexPiece(piece);
        rules += "rule k" + std::to_string(k) + " { strings: $a = { " + hex + "} condition: $a }\n";
    }
    return rules;
}

std::string LongestPieces(const std::vector<std::string>& keywords)
{
    std::string lines;
    for (const std::string& keyword : keywords) {
        std::string longest;
        for (const std::string& piece : policy::KeywordPieces(keyword))
            if (piece.size() > longest.size())
                longest = piece;
        if (!longest.empty())
            lines += longest + "\n";
    }
    return lines;
}
