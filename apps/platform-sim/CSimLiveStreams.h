#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace PyrandelSim {

// Which live streams the platform is serving, per channel and stream type, for tests and scripts
// (GET /sim/streams). A stream counts from Open() until the mark it returns is released. Thread-safe; made
// by std::make_shared, and a mark keeps the object alive until it is released.
class CSimLiveStreams : public std::enable_shared_from_this<CSimLiveStreams>
{
public:
    // Counts a live answer of the channel's stream in; releasing the mark counts it out.
    std::shared_ptr<void> Open(const std::string& strChannel, int nStream);
    // {"streams": [{"channel": s, "stream": int, "live": int, "opened": int}...]}: every channel and stream
    // type served since the start, with the answers running now and all answers begun.
    Json::Value ToJson() const;
    int LiveCount(const std::string& strChannel) const;

private:
    struct SCount
    {
        int m_nLive = 0;
        int m_nOpened = 0;
    };
    void Close(const std::string& strChannel, int nStream);

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, SCount> m_mapCount;
};

} // namespace PyrandelSim
