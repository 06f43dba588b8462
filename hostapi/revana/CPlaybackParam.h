#pragma once
#include <string>

#include "orvex/BaseParam.h"

namespace Revana {

// A result of an instant playback object (CPlaybackExternal), handed to the playback manager's
// observers (business 19) on a thread of the host's. Observers find the playback by GetObjectHandle().
class CPlaybackParam : public Orvex::BaseParam
{
public:
    enum EventType
    {
        Event_Stream = 1,            // the playback's stream: GetStreamEvent() is the Lumora::CPreviewParam
                                     // event type (requested, answered, first picture, ended at the window's
                                     // end with 0, lost or refused), the result as the live player reports it
        Event_RecordStart = 8,       // a local recording's file is open (0)
        Event_RecordStop = 9,        // a local recording ended: 0, or the file could not be completed
        Event_RecordFileFailed = 10, // the recording's folder or file cannot be made or written
        Event_CapturePicture = 12,   // a snapshot was taken (0) or failed: GetPictureInfo()
        Event_RecordFinish = 19,     // a local recording's file is finished: GetRecordInfo()
    };

    // Formats of PictureInfo_t::nFormat.
    enum PictureFormat
    {
        PictureFormat_Jpeg = 1,
    };

    // A snapshot of a playback: the picture itself, for the caller to save (the playback writes no file).
    struct PictureInfo_t
    {
        std::string strPicture;       // the JPEG bytes as the platform sent them
        int nSize = 0;                // their count
        unsigned long long nTime = 0; // the recorded instant shown, ms since 1970
        int nFormat = PictureFormat_Jpeg;
        bool bFlag = false;         // the first option flag of the request
        bool bContinuous = false;   // part of a burst (MultiCapturePicture)
        unsigned char cLeading = 0; // 1 for the first picture of a burst
        std::string strDateFolder;  // handed back from the request
        std::string strChannelName;
        int nParam = 0;
        bool bFlags[6] = {false, false, false, false, false, false}; // the request's six flags in order
    };

    // A finished local recording of a playback (Event_RecordFinish).
    struct RecordInfo_t
    {
        std::string strFilePath;
        unsigned long long nStartTimeMs = 0; // recorded instants of the first and last picture
        unsigned long long nEndTimeMs = 0;
        unsigned nFrameCount = 0;
        int nRecordParam = 0;
    };

    CPlaybackParam(int nEventType, int nEventResult, int nObjectHandle)
        : Orvex::BaseParam(Orvex::Business_Playback, nEventType, nEventResult)
        , m_nObjectHandle(nObjectHandle)
    {
    }

    int GetObjectHandle() const { return m_nObjectHandle; }
    const std::string& GetChannelId() const { return m_strChannelId; }
    int GetStreamEvent() const { return m_nStreamEvent; }
    const PictureInfo_t& GetPictureInfo() const { return m_pictureInfo; }
    const RecordInfo_t& GetRecordInfo() const { return m_recordInfo; }

    void SetChannelId(const std::string& strChannelId) { m_strChannelId = strChannelId; }
    void SetStreamEvent(int nEvent) { m_nStreamEvent = nEvent; }
    void SetPictureInfo(const PictureInfo_t& info) { m_pictureInfo = info; }
    void SetRecordInfo(const RecordInfo_t& info) { m_recordInfo = info; }

private:
    int m_nObjectHandle;
    std::string m_strChannelId;
    int m_nStreamEvent = -1;
    PictureInfo_t m_pictureInfo;
    RecordInfo_t m_recordInfo;
};

} // namespace Revana
