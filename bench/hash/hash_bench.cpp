// Speed of the content hash over 256 MiB in memory, with each block function, beside a plain copy of
// the same bytes: the guard's first start copies every protected file and hashes it.
#include "Sha256.h"
#include "Sha256Constants.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace guard;

namespace {
constexpr size_t kBytes = size_t(256) << 20;

template <typename Work>
double BestSeconds(int runs, Work work)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Keeps the compiler from dropping or moving a copy whose bytes it sees no use of.
void KeepWritten(const void* bytes) { asm volatile("" : : "r"(bytes) : "memory"); }

double MegabytesPerSecond(double seconds) { return kBytes / seconds / 1e6; }

// The block function over all the bytes, timed; its final state in state.
double TimeBlocks(Sha256BlockFunction blocks, const std::vector<uint8_t>& bytes, int runs, uint32_t state[8])
{
    return BestSeconds(runs, [&] {
        std::copy(std::begin(kSha256Initial), std::end(kSha256Initial), state);
        blocks(state, bytes.data(), bytes.size() / 64);
    });
}
}

int main()
{
    std::vector<uint8_t> source(kBytes);
    uint32_t x = 2463534242u;
    for (uint8_t& byte : source) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        byte = static_cast<uint8_t>(x);
    }
    std::vector<uint8_t> copy(kBytes, 0);   // every page touched before the copy is timed

    const double copySeconds = BestSeconds(3, [&] {
        std::memcpy(copy.data(), source.data(), kBytes);
        KeepWritten(copy.data());
    });
    uint32_t portableState[8];
    const double portableSeconds = TimeBlocks(Sha256BlocksPortable, copy, 2, portableState);

    std::printf("SHA-256 over 256 MiB in memory (MB = 10^6 bytes, best of a few runs)\n");
    std::printf("memcpy:                %8.0f MB/s\n", MegabytesPerSecond(copySeconds));
    std::printf("portable:              %8.0f MB/s\n", MegabytesPerSecond(portableSeconds));
    const Sha256BlockFunction accelerated = Sha256BlocksAccelerated();
    if (!accelerated) {
        std::printf("accelerated:           none, this processor has no SHA extensions\n");
        return 0;
    }
    uint32_t acceleratedState[8];
    const double acceleratedSeconds = TimeBlocks(accelerated, copy, 3, acceleratedState);
    std::printf("accelerated (SHA-NI):  %8.0f MB/s\n", MegabytesPerSecond(acceleratedSeconds));
    std::printf("accelerated / memcpy:  %8.2f\n", copySeconds / acceleratedSeconds);
    if (!std::equal(std::begin(portableState), std::end(portableState), acceleratedState)) {
        std::printf("the two block functions disagree\n");
        return 1;
    }
    return 0;
}
