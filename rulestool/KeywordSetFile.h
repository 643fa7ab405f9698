// A keyword set file: one keyword a line in the form the keyword editor saves; lines that start
// with "#" and blank lines are not keywords.
#pragma once
#include <string>
#include <vector>

namespace rules {

struct KeywordSet {
    std::vector<std::string> keywords;
    // A keyword its record cannot hold as typed (too long, a zero byte, not code page 936, a control
    // byte), with its line; or one error for a file that is not text at all.
    std::vector<std::string> errors;
};

KeywordSet ParseKeywordSet(const std::string& text);

// The script types that keyword interception needs to look at for the set's keywords to work.
inline constexpr const char* kKeywordScriptTypes[] = {"asp", "aspx", "asa", "cer", "cdx", "ashx", "php", "phtml"};

// The list text of the script types with those of kKeywordScriptTypes it lacks added at the end.
std::string WithKeywordScriptTypes(const std::vector<std::string>& types);

} // namespace rules
