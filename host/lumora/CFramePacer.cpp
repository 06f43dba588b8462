/*
 * Push turns each picture's stamp into a due time on the local clock and appends it to a queue
 * kept in due order. Pop hands out the newest picture that is due.
 */
#include "lumora/CFramePacer.h"

namespace Lumora {

CFramePacer::CFramePacer(int nBufferMs)
    : m_nBufferMs(nBufferMs > 0 ? nBufferMs : 0)
{
}

void CFramePacer::SetBuffer(int nBufferMs)
{
    m_nBufferMs = nBufferMs > 0 ? nBufferMs : 0;
    m_bAnchored = false;
}

void CFramePacer::Push(const QImage& image, long long nStampMs, long long nNowMs)
{
    const long long nStamp = nStampMs > 0 ? nStampMs : nNowMs;
    if (!m_bAnchored || nStamp < m_nLastStampMs || nStamp - m_nLastStampMs > kMaxStampGapMs) {
        m_bAnchored = true;
        m_nAnchorLocalMs = nNowMs;
        m_nAnchorStampMs = nStamp;
    }
    m_nLastStampMs = nStamp;

    // With a 200 ms buffer, an anchor at local 1000 and stamp 5000, a picture stamped 5040 that
    // arrives at 1030 is due at 1240.
    long long nDue = m_nAnchorLocalMs + (nStamp - m_nAnchorStampMs) + m_nBufferMs;
    if (nDue < nNowMs) {
        m_nAnchorLocalMs += nNowMs - nDue;
        nDue = nNowMs;
    } else if (nDue > nNowMs + 2LL * m_nBufferMs) {
        const long long nExcess = nDue - (nNowMs + m_nBufferMs);
        m_nAnchorLocalMs -= nExcess;
        nDue -= nExcess;
    }
    // A held picture is never due after a newer one.
    if (!m_queue.empty() && nDue < m_queue.back().nDueMs)
        nDue = m_queue.back().nDueMs;
    m_queue.push_back(Held_t{image, nDue});
    while (m_queue.size() > kMaxHeld)
        m_queue.pop_front();
}

bool CFramePacer::Pop(long long nNowMs, QImage& image)
{
    if (m_queue.empty() || m_queue.front().nDueMs > nNowMs)
        return false;
    // Earlier pictures that are also due are skipped, so the newest one is shown.
    while (m_queue.size() > 1 && m_queue[1].nDueMs <= nNowMs)
        m_queue.pop_front();
    image = m_queue.front().image;
    m_queue.pop_front();
    return true;
}

void CFramePacer::Clear()
{
    m_queue.clear();
    m_bAnchored = false;
}

} // namespace Lumora
