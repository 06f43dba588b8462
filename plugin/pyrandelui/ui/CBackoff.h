#pragma once

namespace PyrandelUI {

// The wait before the next try after consecutive failures: nFirstMs after the first failure, doubling with
// each further one, never more than nMaxMs; a success starts over. Plain value class, any thread.
class CBackoff
{
public:
    CBackoff(int nFirstMs, int nMaxMs)
        : m_nFirstMs(nFirstMs)
        , m_nMaxMs(nMaxMs)
    {
    }

    // Records one more failure and returns how long to wait before the next try.
    int Fail()
    {
        ++m_nFailures;
        const int nDelay = m_nNextMs > 0 ? m_nNextMs : m_nFirstMs;
        m_nNextMs = nDelay >= m_nMaxMs / 2 ? m_nMaxMs : nDelay * 2;
        return nDelay > m_nMaxMs ? m_nMaxMs : nDelay;
    }
    void Reset()
    {
        m_nFailures = 0;
        m_nNextMs = 0;
    }
    // Failures since the last Reset.
    int GetFailures() const { return m_nFailures; }

private:
    int m_nFirstMs;
    int m_nMaxMs;
    int m_nNextMs = 0;
    int m_nFailures = 0;
};

} // namespace PyrandelUI
