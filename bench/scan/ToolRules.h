// The benchmark's keywords for the other tools: YARA rules with the same semantics, and for grep
// the longest piece of each keyword (a prefilter: it finds a superset).
#pragma once
#include <string>
#include <vector>

// One rule per keyword: /piece1[\x00-\xff]{0,4096}piece2.../ nocase, so order and gap hold.
std::string YaraRegexRules(const std::vector<std::string>& keywords);
// One rule per keyword: each piece a nocase string, the order and gap as a condition on offsets.
std::string YaraStringRules(const std::vector<std::string>& keywords);
std::string LongestPieces(const std::vector<std::string>& keywords);
