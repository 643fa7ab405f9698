#include "Fold.h"

namespace policy::detector {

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

std::string Lower(std::string_view text) {
    std::string out(text);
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
            if (c == '&' || c == 'L' || c == 'l' || c == 'u' || c == 'U')   // VB and C suffixes
                break;
            return std::nullopt;
        }
        value = value * base + v;
        if (value > 0x10FFFF * 16LL)
            return std::nullopt;
        any = true;
    }
    if (!any)
        return base == 8 ? std::optional<long long>(0) : std::nullopt;
    return value;
}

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

bool HoldsProgram(std::string_view text, size_t fullLength) {
    // Large enough to be a program rather than a file signature in a type check.
    if (fullLength < 1024 || text.size() < 512)
        return false;
    const std::string_view head = text.substr(0, 512);
    if (head.rfind("\x7f" "ELF", 0) == 0)
        return true;
    if (head.rfind("MZ", 0) == 0)
        return head.find(std::string_view("PE\0\0", 4)) != std::string_view::npos ||
               head.find("program cannot be run") != std::string_view::npos;
    std::string_view hex = head;
    if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0)
        hex.remove_prefix(2);
    const std::string lower = Lower(hex.substr(0, 8));
    if (lower.rfind("4d5a", 0) == 0 || lower.rfind("7f454c46", 0) == 0) {
        for (char c : hex)
            if (Hex(static_cast<unsigned char>(c)) < 0)
                return false;
        return true;
    }
    // MZ\x90\0 and \x7fELF in base64.
    return head.rfind("TVqQAA", 0) == 0 || head.rfind("f0VMR", 0) == 0;
}

} // namespace policy::detector
