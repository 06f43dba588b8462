#pragma once
#include <string>

namespace Setrix {

// Local record settings of the client.
struct RecordSettingInfo
{
    // Folder of local recordings (UTF-8). Empty: the caller uses the working folder's "Record" folder.
    std::string strRecordPath;
    // Minutes a recorder writes into one file before it starts the next; 0: one file per recording.
    int nRecordFileMinutes = 30;
    // File name order: 0 time_channelId, 1 time_channelName, 2 channelId_time, 3 channelName_time.
    int nNameRule = 0;
};

// Reads the record settings from the client's local configuration (Localcfg.ini, section [Record]) each
// time it is asked, so an edit of the file counts from the next recording. Thread-safe.
class CRecordConfigExternal
{
public:
    virtual ~CRecordConfigExternal() = default;
    // 0 on success; a missing or unreadable file, or a value that is not usable, gives the defaults
    // above for what is missing (logged) and still 0.
    virtual int GetRecordSettingInfo(RecordSettingInfo& info) = 0;
};

} // namespace Setrix
