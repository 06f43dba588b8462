#pragma once
#include <cstdint>
#include <string>

namespace Revana {

// What to look for in a channel's recordings: the channel, which stream and kind of recording, where it is
// stored and the time window (seconds since 1970, local clock of the platform).
struct RecordQueryParam
{
    std::string strChannelId;
    int nStreamType = 0;   // 1 main, 2 sub, 3 third stream; 0 any stream
    int nRecordType = 0;   // 0 every kind of recording (continuous, alarm, motion...)
    int nRecordSource = 1; // 1 platform storage, 2 device storage
    int64_t nStartTime = 0;
    int64_t nEndTime = 0;
    bool bQueryByTime = false;  // the window is the query: play it as one piece
    bool bMergeRecords = false; // adjoining recordings form one piece
    int nMaxCount = 1000;       // most recordings listed per query
};

} // namespace Revana
