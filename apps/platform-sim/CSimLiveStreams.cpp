/*
 * Counts live stream answers per channel and stream type under one mutex: Open raises both the
 * live and the opened count and returns a mark whose deleter calls Close, which lowers only the
 * live count.
 */
#include "CSimLiveStreams.h"

namespace PyrandelSim {

std::shared_ptr<void> CSimLiveStreams::Open(const std::string& strChannel, int nStream)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // operator[] creates the entry on first open, so ToJson keeps listing a stream after its
        // live count falls to zero.
        SCount& count = m_mapCount[{strChannel, nStream}];
        ++count.m_nLive;
        ++count.m_nOpened;
    }
    // The mark's deleter counts the answer out; it holds no memory of its own.
    std::shared_ptr<CSimLiveStreams> pSelf = shared_from_this();
    // shared_from_this needs the object to be owned by a shared_ptr; the captured pSelf keeps it
    // alive until the last copy of the mark is released.
    return std::shared_ptr<void>(nullptr, [pSelf, strChannel, nStream](void*) { pSelf->Close(strChannel, nStream); });
}

void CSimLiveStreams::Close(const std::string& strChannel, int nStream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapCount.find({strChannel, nStream});
    if (it != m_mapCount.end() && it->second.m_nLive > 0)
        --it->second.m_nLive;
}

Json::Value CSimLiveStreams::ToJson() const
{
    Json::Value root(Json::objectValue);
    Json::Value& streams = root["streams"] = Json::Value(Json::arrayValue);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_mapCount) {
        Json::Value stream(Json::objectValue);
        stream["channel"] = entry.first.first;
        stream["stream"] = entry.first.second;
        stream["live"] = entry.second.m_nLive;
        stream["opened"] = entry.second.m_nOpened;
        streams.append(stream);
    }
    return root;
}

int CSimLiveStreams::LiveCount(const std::string& strChannel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int nLive = 0;
    // Sums every stream type of the channel, so two open streams of types 0 and 1 give 2.
    for (const auto& entry : m_mapCount) {
        if (entry.first.first == strChannel)
            nLive += entry.second.m_nLive;
    }
    return nLive;
}

} // namespace PyrandelSim
