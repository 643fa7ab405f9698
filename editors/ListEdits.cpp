/*
 * Cleans list text in memory before the editors check and save it, returning a new string each
 * time.
 */
#include "ListEdits.h"

namespace {
void RemoveBlankLines(CString& text)
{
    // Two passes: a run of up to four line breaks comes down to one.
    text.Replace("\r\n\r\n", "\r\n");
    text.Replace("\r\n\r\n", "\r\n");
}

inline constexpr int kKeywordLineLimit = 260;
}

CString TidyListText(const CString& text)
{
    CString tidied = text;
    RemoveBlankLines(tidied);
    tidied.Trim();
    return tidied;
}

CString TidyScriptTypes(const CString& text)
{
    CString tidied = text;
    RemoveBlankLines(tidied);
    tidied.Remove('.');
    // Trimming comes last, because removing a leading dot can uncover a space.
    tidied.Trim();
    return tidied;
}

CString NormaliseKeywords(const CString& text)
{
    if (text.Find('*') < 0)
        return text;
    CString normalised;
    int length = text.GetLength();
    int start = 0;
    // Runs one step past the end to close a last line that has no line break. CR LF yields an
    // empty line between its two bytes, which is dropped below.
    for (int i = 0; i <= length; ++i) {
        // CR and LF never occur inside a double-byte character.
        if (i < length && text[i] != '\r' && text[i] != '\n')
            continue;
        CString line = text.Mid(start, i - start);
        start = i + 1;
        line.Trim();
        if (line.IsEmpty() || line.GetLength() >= kKeywordLineLimit)
            continue;
        if (line.Find('*') >= 0) {
            // "*eval*" becomes "**eval**" and then "*eval*" again, so saving repeatedly does not
            // pile up stars.
            line = "*" + line + "*";
            line.Replace("**", "*");
            line.Replace("**", "*");
        }
        normalised += line;
        normalised += "\r\n";
    }
    return normalised;
}

bool IsListFilledIn(const CString& text, int minLength)
{
    return text.GetLength() >= minLength && text.GetLength() < kListTextLimit;
}
