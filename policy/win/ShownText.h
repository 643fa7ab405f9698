// Text between UTF-8 paths and code page 936: the rule lists as stored, and the logs, status file,
// events and tool output that stay in code page 936. A character code page 936 cannot hold is written
// ^{HEX} (its code point in hex) and ^ itself ^^, so nothing is dropped and the escape reads back.
#pragma once
#include "Verdict.h"

#include <string>
#include <string_view>

namespace policy {

// Code page 936 text (a stored rule entry) as UTF-8.
std::string Utf8FromCodePage936(std::string_view text);
// UTF-8 text (a path) for a code page 936 line, escaped where needed.
std::string Shown(std::string_view utf8);
// Code page 936 text for the same lines: only ^ is doubled.
std::string ShownCodePage936(std::string_view text);
// A rule entry for those lines: keywords are matched as stored bytes and stay code page 936 text.
std::string ShownEntry(const RuleEntry& entry);
// A shown line back as wide text with the escapes undone (a lone surrogate only where kept: UTF-8
// output has no place for one).
std::wstring WideFromShown(std::string_view shown, bool keepLoneSurrogates);

} // namespace policy
