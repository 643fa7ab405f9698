// Speed of the content hash over 256 MiB in memory, with each block function, beside a plain copy of
// the same bytes: the guard's first start copies every protected file and hashes it. On Windows, the
// system's own SHA-256 (CNG) beside ours, its digests checked against ours; and each hash over many
// contents of one size, since a site is mostly small files, each with a digest of its own.
#include "Sha256.h"
#include "Sha256Constants.h"
#ifdef _WIN32
#include "CngSha256.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace guard;

namespace {
constexpr size_t kBytes = size_t(256) << 20;
// The guard reads a file 1 MiB at a time.
constexpr size_t kPiece = size_t(1) << 20;
// Contents of one size, hashed each on its own: about what a site's files are.
constexpr size_t kContentSizes[] = {1024, 16 * 1024, 1024 * 1024};
constexpr size_t kBytesOfContents = size_t(64) << 20;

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

double MegabytesPerSecond(size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }

// The block function over all the bytes, timed; its final state in state.
double TimeBlocks(Sha256BlockFunction blocks, const std::vector<uint8_t>& bytes, int runs, uint32_t state[8])
{
    return BestSeconds(runs, [&] {
        std::copy(std::begin(kSha256Initial), std::end(kSha256Initial), state);
        blocks(state, bytes.data(), bytes.size() / 64);
    });
}

// One way of hashing a whole content: false when it failed.
struct Hasher {
    std::string name;
    std::function<bool(const uint8_t* bytes, size_t size, Sha256Digest& digest)> digest;
};

// Ours, fed 1 MiB at a time as the guard feeds it.
Hasher Ours(const char* name, Sha256BlockFunction blocks)
{
    return {name, [hash = std::make_shared<Sha256>(blocks)](const uint8_t* bytes, size_t size, Sha256Digest& digest) {
                for (size_t at = 0; at < size; at += kPiece)
                    hash->Update(bytes + at, std::min(kPiece, size - at));
                digest = hash->Final();
                return true;
            }};
}

#ifdef _WIN32
std::vector<Hasher> CngHashers()
{
    auto cng = std::make_shared<CngSha256>();
    if (!cng->Usable())
        return {};
    return {{"CNG, 1 MiB pieces", [cng](const uint8_t* bytes, size_t size, Sha256Digest& digest) {
                 bool ok = true;
                 for (size_t at = 0; at < size && ok; at += kPiece)
                     ok = cng->Update(bytes + at, std::min(kPiece, size - at));
                 return cng->Final(digest) && ok;
             }},
            {"CNG, one BCryptHash", [cng](const uint8_t* bytes, size_t size, Sha256Digest& digest) {
                 return cng->OneCall(bytes, size, digest);
             }}};
}
#endif

// Every content of one size in turn, each with its own digest; the digests go to digests.
double TimeContents(const Hasher& hasher, const std::vector<uint8_t>& bytes, size_t contentSize, int runs,
                    std::vector<Sha256Digest>& digests, bool& failed)
{
    const size_t count = kBytesOfContents / contentSize;
    digests.assign(count, Sha256Digest{});
    return BestSeconds(runs, [&] {
        for (size_t i = 0; i < count; ++i)
            failed = !hasher.digest(bytes.data() + i * contentSize, contentSize, digests[i]) || failed;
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
    std::printf("memcpy:                %8.0f MB/s\n", MegabytesPerSecond(kBytes, copySeconds));
    std::printf("portable:              %8.0f MB/s\n", MegabytesPerSecond(kBytes, portableSeconds));
    const Sha256BlockFunction accelerated = Sha256BlocksAccelerated();
    std::vector<Hasher> hashers{Ours("portable", Sha256BlocksPortable)};
    bool sound = true;
    if (!accelerated) {
        std::printf("accelerated:           none, this processor has no SHA extensions\n");
    } else {
        uint32_t acceleratedState[8];
        const double acceleratedSeconds = TimeBlocks(accelerated, copy, 3, acceleratedState);
        std::printf("accelerated (SHA-NI):  %8.0f MB/s\n", MegabytesPerSecond(kBytes, acceleratedSeconds));
        std::printf("accelerated / memcpy:  %8.2f\n", copySeconds / acceleratedSeconds);
        if (!std::equal(std::begin(portableState), std::end(portableState), acceleratedState)) {
            std::printf("the two block functions disagree\n");
            sound = false;
        }
        hashers.push_back(Ours("SHA-NI", accelerated));
    }

#ifdef _WIN32
    const std::vector<Hasher> cng = CngHashers();
    if (cng.empty()) {
        std::printf("Windows CNG: no SHA-256 provider (BCryptOpenAlgorithmProvider failed)\n");
        return 1;
    }
    for (const Hasher& hasher : cng) {
        Sha256Digest digest{};
        bool failed = false;
        const double seconds = BestSeconds(3, [&] { failed = !hasher.digest(copy.data(), kBytes, digest) || failed; });
        std::printf("%-22s %8.0f MB/s%s\n", (hasher.name + ":").c_str(), MegabytesPerSecond(kBytes, seconds),
                    failed ? "  (CNG FAILED)" : digest == Sha256Of(copy.data(), kBytes) ? "  (digest equals ours)"
                                                                                         : "  (DIGEST DIFFERS FROM OURS)");
        sound = sound && !failed && digest == Sha256Of(copy.data(), kBytes);
    }
    hashers.insert(hashers.end(), cng.begin(), cng.end());
#endif

    // Many contents, each with its own digest: what a per-content cost does to a site of small files.
    std::printf("\ncontents hashed each on its own, %zu MiB of each size (MB/s):\n", kBytesOfContents >> 20);
    std::printf("%-22s", "");
    for (size_t size : kContentSizes)
        std::printf(" %9zu KiB", size / 1024);
    std::printf("\n");
    std::vector<std::vector<Sha256Digest>> reference;   // the first hasher's digests, for each size
    for (const Hasher& hasher : hashers) {
        std::printf("%-22s", (hasher.name + ":").c_str());
        for (size_t s = 0; s < std::size(kContentSizes); ++s) {
            std::vector<Sha256Digest> digests;
            bool failed = false;
            const double seconds = TimeContents(hasher, copy, kContentSizes[s], 2, digests, failed);
            std::printf(" %13.0f", MegabytesPerSecond(kBytesOfContents, seconds));
            if (reference.size() <= s)
                reference.push_back(digests);
            else if (failed || digests != reference[s]) {
                std::printf(" (%s)", failed ? "FAILED" : "DIGESTS DIFFER");
                sound = false;
            }
        }
        std::printf("\n");
    }

    // Every short length, where the padding's edge cases lie, each hasher against the portable one.
    int compared = 0, differing = 0;
    for (size_t length = 0; length <= 300; ++length) {
        Sha256Digest expected{};
        hashers.front().digest(copy.data() + length, length, expected);
        for (size_t h = 1; h < hashers.size(); ++h) {
            Sha256Digest digest{};
            ++compared;
            if (!hashers[h].digest(copy.data() + length, length, digest) || digest != expected) {
                if (++differing <= 5)
                    std::printf("%s differs from the portable hash on %zu bytes\n", hashers[h].name.c_str(), length);
            }
        }
    }
    std::printf("every length from 0 to 300 bytes, each hash against the portable one: %d compared, %d differ\n", compared,
                differing);
    sound = sound && differing == 0;
    if (!sound)
        std::printf("THE HASHES DISAGREE (see above)\n");
    return sound ? 0 : 1;
}
