// DEFLATE (RFC 1951) of known text, for gzinflate(), gzuncompress() and gzdecode() of a constant:
// shells fold the names they call out of a compressed string. Bounded: at most `limit` bytes out.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace policy::detector {

// Raw DEFLATE (gzinflate); nothing when the data is not valid or would give more than `limit` bytes.
std::optional<std::string> Inflate(std::string_view data, size_t limit);
// The zlib wrapper (gzuncompress) and the gzip one (gzdecode) around DEFLATE.
std::optional<std::string> InflateZlib(std::string_view data, size_t limit);
std::optional<std::string> InflateGzip(std::string_view data, size_t limit);

} // namespace policy::detector
