// The key that scrambles every rule list file. The file filter unscrambles with the same key, so
// both include this one header; changing it makes every stored rule list unreadable.
#pragma once

inline constexpr char kRuleScrambleKey[] = "Qf7#Lx2@Vm9$Rt4!Kp6&";
static_assert(sizeof(kRuleScrambleKey) == 21, "the scramble key is 20 printable ASCII characters");
