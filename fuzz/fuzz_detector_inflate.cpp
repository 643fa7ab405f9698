// The detector's DEFLATE reader (gzinflate, gzuncompress, gzdecode of known text) on any bytes.
#include "Inflate.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t limit = 1 << 16;
    for (const auto& out : {policy::detector::Inflate(bytes, limit), policy::detector::InflateZlib(bytes, limit),
                            policy::detector::InflateGzip(bytes, limit)})
        if (out && out->size() > limit)
            __builtin_trap();
    return 0;
}
