// What one list entry must be for its record to hold it as typed and for every reader to take it
// the same way, and whether bytes offered as list text are text at all. Plain code: the rules
// tool's imports refuse by it, naming the line.
#pragma once
#include <cstddef>
#include <string_view>

enum class EntryFault {
    None,
    TooLong,        // more than the record holds
    HoldsZero,      // a record ends its entry at the first zero byte
    BadCodePage,    // not code page 936 text
    NotPrintable,   // a control byte other than TAB: no Windows name holds one, no keyword needs one
};

struct EntryVerdict {
    EntryFault fault = EntryFault::None;
    size_t at = 0;   // offset of the offending byte (or the entry's length when too long)
};

// The entry as it would be stored: trimmed, in drive form.
EntryVerdict CheckEntry(std::string_view entry, int recordWidth);

// False for bytes that are no list text: a UTF-16 byte order mark, or more than one byte in
// twenty (and at least eight in all) that is zero, a control byte other than TAB, CR, LF, VT or FF,
// or not code page 936. A text with a stray bad byte is text; its line is refused on its own.
bool LooksLikeText(std::string_view bytes);
