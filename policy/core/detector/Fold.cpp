/*
 * Decodes and folds text with functions that keep no state between calls. The plain decoders are
 * lenient: they pass over or copy what they cannot read and still return a string. The functions
 * returning an optional give nothing when the result would be uncertain or too large, so a caller
 * must handle that case. LooksEncoded and HoldsProgram only judge a text, taking its full length
 * separately from the part at hand. Base64Value and Hex are the shared digit tests, with -1 for a
 * byte that is no digit.
 */
#include "Fold.h"

namespace policy::detector {

// Takes both the standard alphabet and the URL one, in which '-' and '_' replace '+' and '/'.
static int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

// Each character adds six bits and a byte leaves as soon as eight are there: "QU" is 16 and 20, so
// 1044 >> 4 = 65, "A", with four bits kept. Old bits fall off the top of the 32-bit word, which
// does no harm since fewer than 14 are in use. Padding and line breaks are skipped, and leftover
// bits at the end are dropped.
std::string Base64Decode(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        const int v = Base64Value(c);
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

std::string Rot13(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Letters wrap within their case: 'n' is 13, and (13 + 13) % 26 = 0 gives 'a'.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
    return out;
}

static int Hex(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c |= 0x20;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Digits pair up across whatever stands between them, so "4d 5a" and "\x4d\x5a" both give "MZ". A
// single digit left at the end is dropped.
std::string HexDecode(std::string_view text) {
    std::string out;
    int high = -1;
    for (unsigned char c : text) {
        const int v = Hex(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits behind it is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() &&
            Hex(static_cast<unsigned char>(text[i + 1])) >= 0 && Hex(static_cast<unsigned char>(text[i + 2])) >= 0) {
            out.push_back(static_cast<char>(Hex(static_cast<unsigned char>(text[i + 1])) * 16 +
                                             Hex(static_cast<unsigned char>(text[i + 2]))));
            i += 2;
        } else if (text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string DecodeEntities(std::string_view text) {
    static const std::pair<std::string_view, char> named[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // i + 1 is at most text.size(), where substr gives an empty view instead of throwing.
        const std::string_view rest = text.substr(i + 1);
        if (text[i] != '&') {
            out.push_back(text[i]);
            continue;
        }
        bool done = false;
        for (const auto& [name, c] : named)
            if (rest.substr(0, name.size()) == name) {
                out.push_back(c);
                // The loop's own step passes the '&'. What was put out is not read again, so
                // "&amp;lt;" becomes "&lt;" and not "<".
                i += name.size();
                done = true;
                break;
            }
        // &#97; and &#x61;: a character code below 256, as one byte.
        if (!done && !rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] | 0x20) == 'x';
            size_t j = hex ? 2 : 1;
            long value = 0;
            const size_t digits = j;
            // Six digits at most, so value cannot overflow. For "&#97;" j goes from 1 to 3, where
            // the ';' must stand.
            for (; j < rest.size() && j < digits + 6; ++j) {
                const int d = hex ? Hex(static_cast<unsigned char>(rest[j])) : (rest[j] >= '0' && rest[j] <= '9' ? rest[j] - '0' : -1);
                if (d < 0)
                    break;
                value = value * (hex ? 16 : 10) + d;
            }
            if (j > digits && j < rest.size() && rest[j] == ';' && value < 256) {
                out.push_back(static_cast<char>(value));
                // Skips '#', the digits and ';'; the '&' is passed by the loop.
                i += j + 1;
                done = true;
            }
        }
        if (!done)
            out.push_back('&');
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The subtraction wraps for bytes below 'A', so one comparison picks out A to Z; bytes from
    // 0x80 up stay unchanged.
    for (char& c : out)   // without a branch, so that the loop vectorizes
        c = static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
    return out;
}

std::optional<long long> NumberOf(std::string_view text) {
    if (text.empty() || text.size() > 24)
        return std::nullopt;
    long long value = 0;
    int base = 10;
    size_t i = 0;
    if (text.size() > 2 && text[0] == '&' && (text[1] | 0x20) == 'h') {
        base = 16;
        i = 2;
    } else if (text.size() > 2 && text[0] == '&' && (text[1] | 0x20) == 'o') {
        base = 8;
        i = 2;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
        base = 16;
        i = 2;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'b') {
        base = 2;
        // A leading zero means octal: "017" is 15 and "08" gives nothing. A lone "0" stays
        // decimal.
        i = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        i = 1;
    }
    bool any = false;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int v = Hex(c);
        if (v < 0 || v >= base) {
            // The suffix ends the number, as in "&H41&", which is 65; what follows it is not
            // looked at.
            if (c == '&' || c == 'L' || c == 'l' || c == 'u' || c == 'U')   // VB and C suffixes
                break;
            return std::nullopt;
        }
        value = value * base + v;
        // Tested after each digit, so the multiplication above cannot overflow however many digits
        // follow.
        if (value > 0x10FFFF * 16LL)
            return std::nullopt;
        any = true;
    }
    // "0L" comes here: its zero was taken as the octal prefix and no digit followed, yet its value
    // is 0. A bare "0x" prefix before a suffix has no value.
    if (!any)
        return base == 8 ? std::optional<long long>(0) : std::nullopt;
    return value;
}

// The length test uses fullLength, while the shares are counted over the given text. For 1000
// bytes, at least 970 must be encoded characters and fewer than 20 may be spaces. Backslash and
// percent count as encoded, so runs of \x41 or %41 qualify too.
bool LooksEncoded(std::string_view text, size_t fullLength) {
    if (fullLength < 400 || text.empty())
        return false;
    size_t encoded = 0;
    size_t spaces = 0;
    for (unsigned char c : text) {
        if (Base64Value(c) >= 0 || c == '=' || c == '\\' || c == '%')
            ++encoded;
        else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            ++spaces;
    }
    // Prose and markup have spaces and punctuation; a payload has almost none.
    return encoded * 100 >= text.size() * 97 && spaces * 100 < text.size() * 2;
}

std::optional<std::string> BaseConvert(std::string_view digits, int from, int to) {
    if (from < 2 || from > 36 || to < 2 || to > 36)
        return std::nullopt;
    unsigned long long n = 0;
    for (char c : digits) {   // PHP passes over what is no digit of the base
        // 99 is above every allowed base, so such a character is skipped by the test below.
        const int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? (c | 0x20) - 'a' + 10 : 99;
        if (d >= from)
            continue;
        // The room left is worked out by division, because n * from + d itself would wrap before
        // it could be compared.
        if (n > (~0ull - static_cast<unsigned>(d)) / static_cast<unsigned>(from))
            return std::nullopt;
        n = n * static_cast<unsigned>(from) + static_cast<unsigned>(d);
    }
    std::string out;
    // Runs at least once, so zero gives "0". Digits come lowest first and go in at the front: 31
    // in base 10 yields "1", then "31".
    do {
        out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % static_cast<unsigned>(to)]);
        n /= static_cast<unsigned>(to);
    } while (n);
    return out;
}

std::string TranslatePairs(std::string_view text, const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const std::pair<std::string, std::string>* best = nullptr;
        // An empty key would match everywhere without moving i, and the loop would not end. Of two
        // equal keys the first one wins, since a later one must be longer.
        for (const auto& pair : pairs)
            if (!pair.first.empty() && text.compare(i, pair.first.size(), pair.first) == 0 &&
                (!best || pair.first.size() > best->first.size()))
                best = &pair;
        if (best) {
            out += best->second;
            // i moves on in the source only, so swapping a and b turns "ab" into "ba".
            i += best->first.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string TrimChars(std::string_view text, std::string_view chars, bool left, bool right) {
    bool strip[256] = {};
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto c = static_cast<unsigned char>(chars[i]);
        // "a..e" marks a to e. When the end lies below the start, the characters are taken one by
        // one, dots included.
        if (i + 3 < chars.size() && chars.substr(i + 1, 2) == ".." && static_cast<unsigned char>(chars[i + 3]) >= c) {
            // k is wider than a byte, so a range that ends at 255 still finishes.
            for (unsigned k = c; k <= static_cast<unsigned char>(chars[i + 3]); ++k)
                strip[k] = true;
            i += 3;
        } else {
            strip[c] = true;
        }
    }
    size_t begin = 0, end = text.size();
    while (left && begin < end && strip[static_cast<unsigned char>(text[begin])])
        ++begin;
    while (right && end > begin && strip[static_cast<unsigned char>(text[end - 1])])
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Walks the text and the list of names together; `next` is the variable expected now. `values`
// must be at least as long as `names`, as it is indexed without a check. With a = "1", "x{$a}y"
// gives "x1y".
std::optional<std::string> Interpolate(std::string_view text, const std::vector<std::string>& names,
                                       const std::vector<std::string>& values) {
    const auto nameByte = [](char c) {
        return c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
    };
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dollar = text[i] == '$';
        // A brace matters only directly before a dollar sign; any other is plain text.
        if (!dollar && !(text[i] == '{' && i + 1 < text.size() && text[i + 1] == '$')) {
            out += text[i];
            continue;
        }
        // $name, {$name} or ${name}: where the name starts and the brace that must close it.
        const bool braceBefore = !dollar;
        size_t at = i + (braceBefore ? 2 : 1);
        const bool braceAfter = dollar && at < text.size() && text[at] == '{';
        if (braceAfter)
            ++at;
        size_t end = at;
        while (end < text.size() && nameByte(text[end]))
            ++end;
        if (end == at || (text[at] >= '0' && text[at] <= '9')) {   // no variable: "$" or "$1" as written
            out += text[i];
            continue;
        }
        // The name found must be the one listed at this place; otherwise text and list disagree
        // and no result is given.
        if (next >= names.size() || text.substr(at, end - at) != names[next])
            return std::nullopt;
        if (braceBefore || braceAfter) {
            if (end >= text.size() || text[end] != '}')
                return std::nullopt;
            // Steps over the closing brace, so that it is not copied to the output.
            ++end;
        } else if (end < text.size() && (text[end] == '[' || (text[end] == '-' && end + 1 < text.size() && text[end + 1] == '>'))) {
            return std::nullopt;
        }
        out += values[next++];
        i = end - 1;
    }
    // Names left over also mean that the text and the list do not match.
    if (next != names.size())
        return std::nullopt;
    return out;
}

bool HoldsProgram(std::string_view text, size_t fullLength) {
    // Large enough to be a program rather than a file signature in a type check.
    if (fullLength < 1024 || text.size() < 512)
        return false;
    const std::string_view head = text.substr(0, 512);
    // The literal is split because the E would otherwise be read as a further digit of the \x
    // escape.
    if (head.rfind("\x7f" "ELF", 0) == 0)
        return true;
    // Two letters can open ordinary text, so a second mark is required within the first 512 bytes.
    // The PE mark is given with its length because it contains zero bytes.
    if (head.rfind("MZ", 0) == 0)
        return head.find(std::string_view("PE\0\0", 4)) != std::string_view::npos ||
               head.find("program cannot be run") != std::string_view::npos;
    std::string_view hex = head;
    if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0)
        hex.remove_prefix(2);
    const std::string lower = Lower(hex.substr(0, 8));
    if (lower.rfind("4d5a", 0) == 0 || lower.rfind("7f454c46", 0) == 0) {
        // The whole head must be hex digits, not only the first eight; a single space or line
        // break rules it out.
        for (char c : hex)
            if (Hex(static_cast<unsigned char>(c)) < 0)
                return false;
        return true;
    }
    // MZ\x90\0 and \x7fELF in base64.
    return head.rfind("TVqQAA", 0) == 0 || head.rfind("f0VMR", 0) == 0;
}

} // namespace policy::detector
