// A small, fast, seeded generator: the same web root on every machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint64_t Next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
    size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }
    template <typename T>
    const T& Pick(const std::vector<T>& from) { return from[Below(from.size())]; }
    // Sizes spread evenly over orders of magnitude, as files on a real site are.
    size_t LogSize(size_t low, size_t high);

private:
    uint64_t m_state;
};
