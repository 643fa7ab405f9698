/*
 * Threads draw indexes from one shared counter and each writes its verdict into that index's own
 * slot; the count of those left falls only after the verdict is stored, so a caller seeing zero
 * can read them all.
 */
#include "CopyCheck.h"

namespace guard {

CopyCheck::CopyCheck(std::vector<Digest> objects, std::function<bool(const Digest&)> intact, unsigned threads)
    : m_objects(std::move(objects)), m_check(std::move(intact)), m_intact(m_objects.size(), 0), m_left(m_objects.size())
{
    for (unsigned i = 0; i < threads && i < m_objects.size(); ++i)
        m_threads.emplace_back(&CopyCheck::Work, this);
}

CopyCheck::~CopyCheck()
{
    m_stop = true;
    Wait();
}

void CopyCheck::Work()
{
    for (size_t at = m_next++; at < m_objects.size() && !m_stop; at = m_next++) {
        m_intact[at] = m_check(m_objects[at]) ? 1 : 0;
        --m_left;
    }
}

void CopyCheck::Wait()
{
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

} // namespace guard
