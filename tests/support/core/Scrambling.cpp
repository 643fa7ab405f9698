/*
 * Scrambles its by-value copy in place, so the caller's string stays as it was.
 */
#include "Scrambling.h"

#include "Scramble.h"
#include "ScrambleKey.h"

#include <utility>

std::string Scrambled(std::string plain)
{
    ScrambleBuffer(kRuleScrambleKey, reinterpret_cast<unsigned char*>(&plain[0]), plain.size());
    return plain;
}

std::string Unscrambled(std::string content) { return Scrambled(std::move(content)); }
