// The benchmark's keywords for the other tools: YARA rules with the same semantics, and for grep
// the longest piece of each keyword (a prefilter: it finds a superset).
#pragma once
#include <string>
#include <vector>

// One rule per keyword, one hex string each: the pieces' bytes, a letter as either of its cases,
// joined by jumps of up to the gap. YARA splits such a string at its long jumps and matches the
// parts with its own multi-pattern search, checking their distances: its fastest form for pieces
// in order within a gap. (A regular expression with .{0,4096} between the pieces took minutes on a
// megabyte; a condition with a loop per piece over their offsets passes YARA's loop nesting limit.)
std::string YaraHexRules(const std::vector<std::string>& keywords);
std::string LongestPieces(const std::vector<std::string>& keywords);
