// Rule list file bytes through the product's scrambling, for tests that build a file byte by byte
// or look at what was stored.
#pragma once
#include <string>

// Scrambling is its own inverse: both give the bytes XORed with the rule files' key.
std::string Scrambled(std::string plain);
std::string Unscrambled(std::string content);
