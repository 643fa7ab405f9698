// The editors' own changes to list text before it is saved; plain text in, plain text out.
#pragma once
#include "CString.h"

// A list text of this many bytes or more is treated like an empty one.
inline constexpr int kListTextLimit = 266240;

// Shortest tidied text that counts as filled in: a list of monitored directories needs at least
// a drive root such as "d:\"; any other list one byte.
inline constexpr int kMinMonitoredDirsText = 3;
inline constexpr int kMinOtherListText = 1;

// CR LF CR LF becomes CR LF (two passes), then white space is trimmed from both ends.
CString TidyListText(const CString& text);

// The two blank-line passes, every "." removed, then both ends trimmed.
CString TidyScriptTypes(const CString& text);

// When the text holds a "*", rebuilds it line by line: lines trimmed, empty ones and ones of 260
// bytes or more dropped, each line with a "*" wrapped in "*" and its runs of "**" halved twice.
// Every kept line ends with CR LF. A text without "*" comes back unchanged.
CString NormaliseKeywords(const CString& text);

// Whether a tidied list text counts as filled in: at least minLength bytes and under the limit.
bool IsListFilledIn(const CString& text, int minLength);
