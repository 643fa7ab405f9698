// The stored copies a start owes a check, read on threads of their own once the start has reported
// running, so that the start waits only on the site. The loop picks the answers up when they are
// all in; ended early, it reads no further.
#pragma once
#include "Digest.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace guard {

class CopyCheck {
public:
    // intact(object) reads the object and tells whether it still hashes to its name.
    CopyCheck(std::vector<Digest> objects, std::function<bool(const Digest&)> intact, unsigned threads);
    ~CopyCheck();   // stops reading, waits for the threads
    CopyCheck(const CopyCheck&) = delete;
    CopyCheck& operator=(const CopyCheck&) = delete;

    bool Done() const { return m_left.load() == 0; }
    // Waits until every object was read.
    void Wait();
    const std::vector<Digest>& Objects() const { return m_objects; }
    // intact[j] for Objects()[j]; only once Done.
    std::vector<bool> Intact() const { return {m_intact.begin(), m_intact.end()}; }

private:
    void Work();

    std::vector<Digest> m_objects;
    std::function<bool(const Digest&)> m_check;
    std::vector<char> m_intact;   // a byte each: threads write their own
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_left;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace guard
