/*
 * Turns a rule set into sectioned text and back. FormatRuleText writes the comments and then a
 * section for each list, even an empty one. ParseRuleText goes through the text line by line,
 * remembering the current section, and passes each entry to EntryError before adding it to its
 * list. It collects errors rather than stop at the first, except for input that is not text at
 * all, so its lists may be partly filled when there are errors and must not be used then.
 * ErrorsToShow shortens a long error list for printing.
 */
#include "RuleText.h"

#include "EntryCheck.h"
#include "RuleFiles.h"
#include "RuleRecord.h"
#include "RuleTextTexts.h"

#include <cstdio>

namespace rules {

namespace {

// The list whose section header the line is, or -1.
int SectionOf(const std::string& line)
{
    // Besides the index and -1 there is a third result: -2 for a bracketed line whose name is no
    // list's, which the parser reports as an unknown section. Names must match exactly, case
    // included; "[]" is too short to be a header.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return -1;
    const std::string name = line.substr(1, line.size() - 2);
    for (int i = 0; i < policy::kListCount; ++i) {
        if (name == policy::ListDisplayName(static_cast<policy::ListId>(i)))
            return i;
    }
    return -2;
}

// CR is among the blanks, so lines split at LF alone lose the CR of a CR LF. Trimming by bytes
// cannot cut a character, as the second byte of a code page 936 character is never one of these.
std::string Trimmed(const std::string& line)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

std::string AtLine(const char* format, size_t number, const std::string& what)
{
    char buffer[600];
    std::snprintf(buffer, sizeof(buffer), format, static_cast<int>(number), what.substr(0, 400).c_str());
    return buffer;
}

} // namespace

std::string EntryError(std::string_view entry, size_t line, const char* fileName, int recordWidth)
{
    const EntryVerdict verdict = CheckEntry(entry, recordWidth);
    const char* format = nullptr;
    switch (verdict.fault) {
    case EntryFault::None: return std::string();
    case EntryFault::TooLong: format = kTextEntryTooLong; break;
    case EntryFault::HoldsZero: format = kTextEntryHoldsZero; break;
    case EntryFault::BadCodePage: format = kTextEntryBadCodePage; break;
    case EntryFault::NotPrintable: format = kTextEntryNotPrintable; break;
    }
    char buffer[400];
    // A too long entry has its own call because its format takes the length and the limit. The
    // others take a position counted from 1, so a fault at index 0 is shown as byte 1.
    if (verdict.fault == EntryFault::TooLong)
        std::snprintf(buffer, sizeof(buffer), format, static_cast<int>(line), fileName, static_cast<int>(verdict.at),
                      MaxEntryLength(recordWidth));
    else
        std::snprintf(buffer, sizeof(buffer), format, static_cast<int>(line), fileName, static_cast<int>(verdict.at + 1));
    return buffer;
}

std::vector<std::string> ErrorsToShow(const std::vector<std::string>& errors)
{
    // Exactly 20 errors are shown in full; 21 become the first 20 and a line saying that 1 more
    // exists.
    if (errors.size() <= kErrorsShown)
        return errors;
    std::vector<std::string> shown(errors.begin(), errors.begin() + kErrorsShown);
    char buffer[100];
    std::snprintf(buffer, sizeof(buffer), kTextMoreErrors, static_cast<int>(errors.size() - kErrorsShown));
    shown.push_back(buffer);
    return shown;
}

// The heading must be a single line: only its start gets a "#", and a second line would be read
// back as an entry outside any section.
std::string FormatRuleText(const policy::RuleSet& rules, const std::string& heading)
{
    std::string text = "# " + heading + "\r\n";
    text += kTextRuleFileComment;
    for (int i = 0; i < policy::kListCount; ++i) {
        const auto list = static_cast<policy::ListId>(i);
        text += "\r\n[";
        text += policy::ListDisplayName(list);
        text += "]\r\n";
        for (const std::string& entry : rules[list])
            text += entry + "\r\n";
    }
    return text;
}

ParsedRuleText ParseRuleText(const std::string& text)
{
    ParsedRuleText parsed;
    if (!LooksLikeText(text)) {
        parsed.errors.push_back(kTextNotText);
        return parsed;
    }
    int section = -1;
    bool inSections = false;   // comments only come before the first section
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        ++number;
        const int header = SectionOf(line);
        // An unknown header counts too, so from there on "#" lines are entries, and are reported
        // until a valid section starts.
        if (header != -1)
            inSections = true;
        if (line.empty() || (line[0] == '#' && !inSections))
            continue;
        if (header == -2) {
            parsed.errors.push_back(AtLine(kTextUnknownSection, number, line));
            section = -1;
            continue;
        }
        if (header >= 0) {
            if (parsed.lists[static_cast<size_t>(header)]) {
                parsed.errors.push_back(AtLine(kTextSectionTwice, number, line));
                // Without a current section the entries of the repeated one are reported as well,
                // instead of being added to the first.
                section = -1;
                continue;
            }
            section = header;
            parsed.lists[static_cast<size_t>(section)] = std::string();
            continue;
        }
        if (section < 0) {
            parsed.errors.push_back(AtLine(kTextOutsideSection, number, line));
            continue;
        }
        // The section number indexes both the display names and kAllRuleFiles, so the two must
        // keep the same order.
        const RuleFile& file = *kAllRuleFiles[section];
        const std::string error = EntryError(line, number, file.name, file.recordWidth);
        if (!error.empty()) {
            parsed.errors.push_back(error);
            continue;
        }
        *parsed.lists[static_cast<size_t>(section)] += line + "\r\n";
    }
    return parsed;
}

} // namespace rules
