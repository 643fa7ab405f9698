/*
 * Admit lets a key through once and counts its repeats until Due finds the quiet period over and
 * forgets the key; without calls to Due a key stays held back.
 */
#include "RepeatFilter.h"

namespace guard {

bool RepeatFilter::Admit(const std::string& key, uint64_t nowMs)
{
    auto found = m_keys.find(key);
    if (found == m_keys.end()) {
        m_keys.emplace(key, Seen{nowMs, 0});
        return true;
    }
    ++found->second.repeats;
    return false;
}

std::vector<RepeatFilter::Repeats> RepeatFilter::Due(uint64_t nowMs)
{
    std::vector<Repeats> due;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        // Measured from the first action, which repeats do not move: first seen at 1000 with 60000
        // quiet, a key falls due at 61000.
        if (nowMs - it->second.since < m_quietMs) {
            ++it;
            continue;
        }
        if (it->second.repeats)
            due.push_back({it->first, it->second.repeats});
        it = m_keys.erase(it);
    }
    return due;
}

} // namespace guard
