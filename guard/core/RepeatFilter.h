// Keeps an attacker who rewrites a file in a loop from flooding the log: the first action on a path
// is logged, the ones that follow within the quiet period are only counted, and the count is logged
// once the period is over.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace guard {

class RepeatFilter {
public:
    explicit RepeatFilter(uint64_t quietMs = 60000) : m_quietMs(quietMs) {}

    // True when this action on this key is to be logged now; false when it is only counted.
    bool Admit(const std::string& key, uint64_t nowMs);

    struct Repeats {
        std::string key;
        uint64_t count;
    };
    // The keys whose quiet period is over, with how often they were repeated in it; forgotten then.
    std::vector<Repeats> Due(uint64_t nowMs);

    size_t Tracked() const { return m_keys.size(); }

private:
    struct Seen {
        uint64_t since;
        uint64_t repeats;
    };
    uint64_t m_quietMs;
    std::unordered_map<std::string, Seen> m_keys;
};

} // namespace guard
