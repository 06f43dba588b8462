/*
 * Hands out one CSimPtzHead per channel code from a mutex-guarded map: Head inserts a default head
 * on first request, while Find only looks and returns null for a code never asked for.
 */
#include "CSimPtzBook.h"

namespace PyrandelSim {

std::shared_ptr<CSimPtzHead> CSimPtzBook::Head(const std::string& strChannelCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<CSimPtzHead>& pHead = m_mapHeads[strChannelCode];
    if (!pHead)
        pHead = std::make_shared<CSimPtzHead>();
    return pHead;
}

std::shared_ptr<CSimPtzHead> CSimPtzBook::Find(const std::string& strChannelCode) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapHeads.find(strChannelCode);
    return it == m_mapHeads.end() ? nullptr : it->second;
}

} // namespace PyrandelSim
