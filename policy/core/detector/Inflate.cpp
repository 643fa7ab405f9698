/*
 * Unpacks DEFLATE data held in memory, bare or inside a zlib or gzip wrapper. The wrapper
 * functions check and skip their header, then hand the rest to Inflate, which runs a Reader over
 * it block by block. Huffman tables are built for each compressed block, and Codes turns the
 * symbols into bytes or copies of earlier output. All blocks share one bit position and one output
 * string, so a copy may reach back into an earlier block. Bad data, input that ends early or
 * output beyond the limit gives nothing at all, not a part.
 */
#include "Inflate.h"

#include <cstdint>

namespace policy::detector {

namespace {

constexpr int kMaxBits = 15;

// A canonical code needs no more than this: how many codes each length has, and the symbols sorted
// by length, then by value. count[0] holds the symbols without a code.
struct Huffman {
    uint16_t count[kMaxBits + 1] = {};
    uint16_t symbol[288] = {};
};

class Reader {
public:
    Reader(std::string_view data, size_t limit) : m_data(data), m_limit(limit) {}

    bool Run() {
        for (;;) {
            int last = Bits(1);
            int type = Bits(2);
            // Bits returns 0 when the input runs out, which would otherwise pass for a stored
            // block.
            if (m_failed)
                return false;
            bool ok = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : false;
            if (!ok || m_failed)
                return false;
            if (last)
                return true;
        }
    }
    std::string& Out() { return m_out; }

private:
    // Takes bits from the low end of each byte and keeps the rest, fewer than eight, for the next
    // call. A need of 0 reads nothing and returns 0. m_failed is not cleared again, so a caller
    // may make several reads before testing it.
    int Bits(int need) {
        uint32_t value = m_bitBuffer;
        while (m_bitCount < need) {
            if (m_pos >= m_data.size()) {
                m_failed = true;
                return 0;
            }
            value |= static_cast<uint32_t>(static_cast<uint8_t>(m_data[m_pos++])) << m_bitCount;
            m_bitCount += 8;
        }
        m_bitBuffer = value >> need;
        m_bitCount -= need;
        return static_cast<int>(value & ((1u << need) - 1));
    }

    bool Stored() {
        // A stored block starts at a byte boundary; the bits still held belong to the byte already
        // read and are padding.
        m_bitBuffer = 0;
        m_bitCount = 0;
        if (m_pos + 4 > m_data.size())
            return false;
        const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(m_data[m_pos + i])); };
        const unsigned len = byte(0) | (byte(1) << 8);
        const unsigned nlen = byte(2) | (byte(3) << 8);
        m_pos += 4;
        // The length comes a second time with its bits inverted: 5 is stored as 05 00 FA FF.
        if (len != (~nlen & 0xFFFF) || m_pos + len > m_data.size() || m_out.size() + len > m_limit)
            return false;
        m_out.append(m_data.substr(m_pos, len));
        m_pos += len;
        return true;
    }

    // Canonical codes from code lengths; false when the lengths over-subscribe.
    static bool Build(Huffman& h, const uint8_t* lengths, int n) {
        for (int len = 0; len <= kMaxBits; ++len)
            h.count[len] = 0;
        for (int s = 0; s < n; ++s)
            ++h.count[lengths[s]];
        // Counts the codes still free at each length. Three codes of length 1 leave 2 - 3 = -1 and
        // are refused; unused codes are accepted, and Decode fails if one turns up.
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left <<= 1;
            left -= h.count[len];
            if (left < 0)
                return false;
        }
        // Where each length starts in the symbol table. Lengths 2, 1, 2 for symbols 0, 1, 2 give
        // the order 1, 0, 2.
        uint16_t offsets[kMaxBits + 1] = {};
        for (int len = 1; len < kMaxBits; ++len)
            offsets[len + 1] = static_cast<uint16_t>(offsets[len] + h.count[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0)
                h.symbol[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
        return true;
    }

    // Reads a code one bit at a time, highest bit first, with `first` the lowest code of the
    // current length and `index` its place in the table. For lengths 2, 1, 2 the bits 11 fail at
    // length 1; at length 2 code is 3 and first is 2, so symbol[1 + 1] = 2 is returned.
    int Decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= Bits(1);
            if (m_failed)
                return -1;
            const int count = h.count[len];
            if (code - count < first)
                return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }

    bool Codes(const Huffman& lengthCodes, const Huffman& distCodes) {
        static const uint16_t lengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                                35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                                3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const uint16_t distBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                              257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                              7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = Decode(lengthCodes);
            if (symbol < 0)
                return false;
            if (symbol < 256) {
                if (m_out.size() >= m_limit)
                    return false;
                m_out.push_back(static_cast<char>(symbol));
                continue;
            }
            if (symbol == 256)
                return true;
            symbol -= 257;
            if (symbol >= 29)
                return false;
            // Symbol 265 becomes index 8: base 11 and one extra bit, so a length of 11 or 12.
            const size_t length = lengthBase[symbol] + static_cast<size_t>(Bits(lengthExtra[symbol]));
            const int d = Decode(distCodes);
            if (d < 0 || d >= 30)
                return false;
            const size_t distance = distBase[d] + static_cast<size_t>(Bits(distExtra[d]));
            // A distance must not reach before the start of the output, and the copy must fit the
            // limit before any of it is written.
            if (m_failed || distance > m_out.size() || m_out.size() + length > m_limit)
                return false;
            // Copied byte by byte because the source may overlap what is being written: after
            // "ab", distance 2 and length 5 append "ababa".
            for (size_t k = 0; k < length; ++k)
                m_out.push_back(m_out[m_out.size() - distance]);
        }
    }

    bool Fixed() {
        uint8_t lengths[288 + 30];
        int s = 0;
        for (; s < 144; ++s) lengths[s] = 8;
        for (; s < 256; ++s) lengths[s] = 9;
        for (; s < 280; ++s) lengths[s] = 7;
        for (; s < 288; ++s) lengths[s] = 8;
        Huffman lengthCodes, distCodes;
        // The results of Build need no check, as these lengths are constant and do not
        // over-subscribe. Two of the 32 five-bit distance codes stay unused.
        Build(lengthCodes, lengths, 288);
        for (s = 0; s < 30; ++s) lengths[s] = 5;
        Build(distCodes, lengths, 30);
        return Codes(lengthCodes, distCodes);
    }

    bool Dynamic() {
        static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int nlen = Bits(5) + 257;
        const int ndist = Bits(5) + 1;
        const int ncode = Bits(4) + 4;
        if (m_failed || nlen > 286 || ndist > 30)
            return false;
        // Room for 286 + 30 = 316 lengths. It first holds the lengths of the code that packs the
        // others; those not sent stay zero.
        uint8_t lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[order[i]] = static_cast<uint8_t>(Bits(3));
        Huffman codeCodes;
        if (m_failed || !Build(codeCodes, lengths, 19))
            return false;
        // Both tables come as one sequence, so a repeat may run from the first into the second.
        // The array can be overwritten from the start, as codeCodes has already been built from
        // it.
        int index = 0;
        while (index < nlen + ndist) {
            int symbol = Decode(codeCodes);
            if (symbol < 0)
                return false;
            if (symbol < 16) {
                lengths[index++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t length = 0;
            int repeat;
            if (symbol == 16) {
                // Symbol 16 repeats the length before it, so it cannot come first. Symbols 17 and
                // 18 write runs of zeros.
                if (index == 0)
                    return false;
                length = lengths[index - 1];
                repeat = 3 + Bits(2);
            } else if (symbol == 17) {
                repeat = 3 + Bits(3);
            } else {
                repeat = 11 + Bits(7);
            }
            // Tested before writing, so a repeat cannot run past the announced lengths.
            if (m_failed || index + repeat > nlen + ndist)
                return false;
            while (repeat--)
                lengths[index++] = length;
        }
        // Without a code for 256 the block could have no end.
        if (lengths[256] == 0)
            return false;
        Huffman lengthCodes, distCodes;
        if (!Build(lengthCodes, lengths, nlen) || !Build(distCodes, lengths + nlen, ndist))
            return false;
        return Codes(lengthCodes, distCodes);
    }

    std::string_view m_data;
    size_t m_limit;
    size_t m_pos = 0;
    uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
    bool m_failed = false;
    std::string m_out;
};

} // namespace

// Bytes after the last block are ignored, which is why the wrappers can leave their trailer in
// place.
std::optional<std::string> Inflate(std::string_view data, size_t limit) {
    Reader reader(data, limit);
    if (!reader.Run())
        return std::nullopt;
    return std::move(reader.Out());
}

std::optional<std::string> InflateZlib(std::string_view data, size_t limit) {
    // Method 8, both bytes as one number divisible by 31, and no preset dictionary: 78 9C is 30876
    // = 31 * 996. The checksum at the end is not compared.
    if (data.size() < 2 || (static_cast<uint8_t>(data[0]) & 0x0F) != 8 ||
        ((static_cast<unsigned>(static_cast<uint8_t>(data[0])) << 8) | static_cast<uint8_t>(data[1])) % 31 != 0 ||
        (static_cast<uint8_t>(data[1]) & 0x20))
        return std::nullopt;
    return Inflate(data.substr(2), limit);
}

std::optional<std::string> InflateGzip(std::string_view data, size_t limit) {
    // Ten bytes of header and eight of trailer are the least there can be.
    if (data.size() < 18 || static_cast<uint8_t>(data[0]) != 0x1F || static_cast<uint8_t>(data[1]) != 0x8B || data[2] != 8)
        return std::nullopt;
    const uint8_t flags = static_cast<uint8_t>(data[3]);
    size_t at = 10;
    if (flags & 4) {   // extra field
        if (at + 2 > data.size())
            return std::nullopt;
        // `at` may now lie past the end; the loops below test it before reading.
        at += 2 + (static_cast<uint8_t>(data[at]) | (static_cast<size_t>(static_cast<uint8_t>(data[at + 1])) << 8));
    }
    for (uint8_t name : {uint8_t(8), uint8_t(16)}) {   // file name, comment: zero-terminated
        if (flags & name) {
            while (at < data.size() && data[at] != 0)
                ++at;
            ++at;
        }
    }
    // The header checksum is skipped, not verified.
    if (flags & 2)
        at += 2;
    // Catches every skip above that ran past the data, and keeps substr from throwing.
    if (at >= data.size())
        return std::nullopt;
    return Inflate(data.substr(at), limit);
}

} // namespace policy::detector
