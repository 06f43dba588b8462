/*
 * Counts the bytes an HTTP parser takes from the connection for one answer, and trips a one-way
 * flag when a bound is passed. OnRead counts head bytes and newlines until OnHead switches it to
 * counting only the gap. OnDelivered resets that gap after each body piece. After the first
 * violation, every OnRead returns false.
 */
#include "orvex/CStreamBudget.h"

#include <algorithm>

namespace Orvex {

CStreamBudget::CStreamBudget()
    : CStreamBudget(Limits())
{
}

CStreamBudget::CStreamBudget(const Limits& limits)
    : m_limits(limits)
{
}

void CStreamBudget::Spend(const std::string& strViolation)
{
    // Only the first violation is kept, so Violation() names the bound that stopped reading.
    if (m_strViolation.empty())
        m_strViolation = strViolation;
}

bool CStreamBudget::OnRead(const char* pData, size_t nSize)
{
    if (Spent())
        return false;
    if (m_bInBody) {
        m_nGapBytes += nSize;
        // A body read is handed on before the next read; more than the gap between two is framing only.
        if (m_nGapBytes > m_limits.nMaxGapBytes)
            Spend("more than " + std::to_string(m_limits.nMaxGapBytes)
                  + " bytes of chunk framing or trailers without any body");
        return !Spent();
    }
    m_nHeadBytes += nSize;
    m_nHeadLines += static_cast<size_t>(std::count(pData, pData + nSize, '\n'));
    if (m_nHeadBytes > m_limits.nMaxHeadBytes)
        Spend("an answer head longer than " + std::to_string(m_limits.nMaxHeadBytes) + " bytes");
    else if (m_nHeadLines > m_limits.nMaxHeadLines)
        Spend("an answer head of more than " + std::to_string(m_limits.nMaxHeadLines) + " lines");
    return !Spent();
}

void CStreamBudget::OnHead()
{
    m_bInBody = true;
    m_nGapBytes = 0;
}

void CStreamBudget::OnDelivered()
{
    m_nGapBytes = 0;
}

bool CStreamBudget::TakeErrorBody(std::string& strBody, const char* pData, size_t nSize) const
{
    // Room is 0 once strBody reaches the cap, so it never grows past nMaxErrorBody. With a cap of
    // 4096, 4000 kept and 200 offered, 96 bytes are appended and false is returned.
    const size_t nRoom = m_limits.nMaxErrorBody > strBody.size() ? m_limits.nMaxErrorBody - strBody.size() : 0;
    strBody.append(pData, std::min(nSize, nRoom));
    return strBody.size() < m_limits.nMaxErrorBody;
}

} // namespace Orvex
