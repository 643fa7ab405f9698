/*
 * Translates the keyword list into input for other scanners, so that they search for the same
 * things. Each keyword is cut by policy::KeywordPieces, and the pieces become one YARA regex, one
 * YARA rule over separate strings, or just the longest piece as plain text. Both YARA forms allow
 * at most policy::kMaxKeywordGap bytes between neighbouring pieces and ignore case.
 */
#include "ToolRules.h"

#include "KeywordPieces.h"

#include <cstdio>

namespace {
std::string Hex(unsigned char b)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", b);
    return text;
}

bool IsPlain(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == ' '; }

// Everything but lower-case letters, digits, underscore and space is written as hex, so no byte
// acts as an operator or ends the regex at a slash: "eval(" becomes "eval\x28".
std::string RegexLiteral(const std::string& piece)
{
    std::string out;
    for (unsigned char b : piece)
        out += IsPlain(b) ? std::string(1, static_cast<char>(b)) : Hex(b);
    return out;
}

std::string TextLiteral(const std::string& piece)
{
    std::string out;
    for (unsigned char b : piece)
        out += (b == '"' || b == '\\' || b < 0x20 || b >= 0x7F) ? Hex(b) : std::string(1, static_cast<char>(b));
    return out;
}
}

std::string YaraRegexRules(const std::vector<std::string>& keywords)
{
    std::string rules;
    for (size_t k = 0; k < keywords.size(); ++k) {
        const std::vector<std::string> pieces = policy::KeywordPieces(keywords[k]);
        // A keyword without pieces gets no rule, but the numbers still follow the list: if the
        // second is skipped, the rules are k0 and k2.
        if (pieces.empty())
            continue;
        std::string regex;
        for (const std::string& piece : pieces) {
            // A class of all byte values, because a dot in YARA does not match a newline and
            // pieces may stand on different lines.
            if (!regex.empty())
                regex += "[\\x00-\\xff]{0," + std::to_string(policy::kMaxKeywordGap) + "}";
            regex += RegexLiteral(piece);
        }
        rules += "rule k" + std::to_string(k) + " { strings: $a = /" + regex + "/ nocase condition: $a }\n";
    }
    return rules;
}

std::string YaraStringRules(const std::vector<std::string>& keywords)
{
    std::string rules;
    const std::string gap = std::to_string(policy::kMaxKeywordGap);
    for (size_t k = 0; k < keywords.size(); ++k) {
        const std::vector<std::string> pieces = policy::KeywordPieces(keywords[k]);
        if (pieces.empty())
            continue;
        rules += "rule k" + std::to_string(k) + " {\n  strings:\n";
        for (size_t p = 0; p < pieces.size(); ++p)
            rules += "    $p" + std::to_string(p) + " = \"" + TextLiteral(pieces[p]) + "\" nocase\n";
        // Nested loops over the occurrences: piece p starts after piece p-1 ends, within the gap.
        std::string condition = "true";
        // Built from the inside out: the last piece's loop wraps "true", and each earlier one
        // wraps what exists so far. Three pieces give p = 2, then 1; piece 0 gets its loop below.
        // In YARA, # is the number of occurrences, @ an offset and ! a match length.
        for (size_t p = pieces.size(); p-- > 1;) {
            const std::string i = "i" + std::to_string(p), before = "i" + std::to_string(p - 1);
            const std::string at = "@p" + std::to_string(p) + "[" + i + "]";
            const std::string end = "(@p" + std::to_string(p - 1) + "[" + before + "] + !p" + std::to_string(p - 1) +
                                    "[" + before + "])";
            condition = "for any " + i + " in (1..#p" + std::to_string(p) + ") : (" + at + " >= " + end + " and " +
                        at + " - " + end + " <= " + gap + " and " + condition + ")";
        }
        // With a single piece there is no distance to check, so its presence is enough.
        rules += "  condition:\n    " + (pieces.size() == 1 ? std::string("$p0") : "for any i0 in (1..#p0) : (" + condition + ")") + "\n}\n";
    }
    return rules;
}

// Gives one line per keyword, unescaped and in list order. A full match contains the longest
// piece, so a search for these lines finds at least every file the keywords match, and possibly
// more. Of equally long pieces the first is kept.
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
