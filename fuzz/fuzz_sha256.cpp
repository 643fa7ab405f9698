// Any content fed in any pieces: the streaming hash with the fastest block function must give the
// digest of one call with the portable one, and the two block functions must agree from any state.
#include "Sha256.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace guard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<size_t> pieces(input.ConsumeIntegralInRange<size_t>(0, 16));
    for (size_t& piece : pieces)
        piece = input.ConsumeIntegralInRange<size_t>(0, 300);
    const std::vector<uint8_t> content = input.ConsumeRemainingBytes<uint8_t>();

    Sha256 portable(Sha256BlocksPortable);
    portable.Update(content.data(), content.size());
    const Sha256Digest expected = portable.Final();

    Sha256 best;
    size_t at = 0;
    for (size_t piece : pieces) {
        piece = std::min(piece, content.size() - at);
        best.Update(content.data() + at, piece);
        at += piece;
    }
    best.Update(content.data() + at, content.size() - at);
    if (best.Final() != expected)
        std::abort();

    if (const Sha256BlockFunction accelerated = Sha256BlocksAccelerated()) {
        // The digest makes an arbitrary starting state.
        uint32_t slow[8];
        std::memcpy(slow, expected.data(), sizeof slow);
        uint32_t fast[8];
        std::memcpy(fast, slow, sizeof fast);
        Sha256BlocksPortable(slow, content.data(), content.size() / 64);
        accelerated(fast, content.data(), content.size() / 64);
        if (!std::equal(std::begin(slow), std::end(slow), fast))
            std::abort();
    }
    return 0;
}
