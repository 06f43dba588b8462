#pragma once
#include <string>

#include "orvex/BaseParam.h"

namespace Lumora {

// A result of a preview object, handed to the preview manager's observers (business 26) on the
// player's own thread. Observers find the preview by GetObjectHandle().
class CPreviewParam : public Orvex::BaseParam
{
public:
    // Event types. Each names the preview by its object handle; the result is 0 for success.
    enum EventType
    {
        Event_GetStreamResult = 0,   // the platform answered the stream request: result 0, or a failure
                                     // (StreamResult, or the HTTP status with the platform's code as
                                     // user error code)
        Event_CloseStreamResult = 1, // CloseVideo() ended a running stream; code id = the channel
        Event_StreamRunState = 2,    // a playing stream was lost: 0 the platform ended it, otherwise
                                     // StreamResult_TimedOut (stalled) or StreamResult_BadData
        Event_StreamRequesting = 3,  // the stream is being requested (state VideoState_Requesting)
        Event_FirstStreamOccur = 4,  // the first picture was decoded (0), or it was empty
                                     // (StreamResult_EmptyPicture; a later good picture reports 0)
        Event_RequestTimeout = 5,    // no answer within the request time-out (StreamResult_TimedOut)
        Event_AudioOpen = 6,
        Event_RecordStart = 8,       // a local recording's file is open (0) or could not start
        Event_RecordStop = 9,        // a local recording ended: 0, or the file could not be completed
        Event_RecordFileFailed = 10, // the recording's folder or file cannot be made or written
        Event_RecordInfo = 11,       // a local recording's file is finished: GetRecordInfo()
        Event_CapturePicture = 12,   // a snapshot was written (0) or failed: GetPictureInfo()
        Event_FisheyeInfo = 13,
        Event_StreamStopped = 14, // the stream was stopped to change the stream type
        Event_HandleChanged = 15, // the preview reports a new object handle (after a stream change)
        Event_NoDeviceRight = 16, // the platform refused the stream (HTTP 403)
        Event_LockResult = 17,    // LockVideo() answered: 0, the platform's HTTP status (409 locked by
                                  // another user) or StreamResult_Failed without an answer; code id =
                                  // the channel, parameter 1 lock / 2 unlock
        Event_LockedNotify = 18,  // another user locked the channel and the platform ends this stream
                                  // (Event_StreamRunState follows); code id = the channel, parameter 1
        Event_OverlayFont = 19,
        Event_FirstDataParse = 22, // the stream's first part was read; see GetStreamManufacture()
    };

    // Failure results of the host player, besides HTTP statuses.
    enum StreamResult
    {
        StreamResult_Ok = 0,
        StreamResult_Failed = -1,
        StreamResult_TimedOut = -2,        // no answer within the request time-out, or no data for the
                                           // stall time
        StreamResult_ConnectFailed = -401, // no connection (refused, unreachable, TLS not trusted)
        StreamResult_PullFailed = 500,     // the platform answered without a video stream
        StreamResult_BadData = -601,       // the stream cannot be read or decoded
        StreamResult_EmptyPicture = -602,  // a picture of zero size
    };

    // Stream manufacturer of Event_FirstDataParse: the stream is a plain MJPEG stream.
    enum StreamManufacture
    {
        StreamManufacture_Generic = 0,
    };

    // A snapshot taken by a preview (Event_CapturePicture).
    struct PictureInfo_t
    {
        std::string strPicturePath;
        bool bContinuous = false;
        unsigned char cLeading = 0;
        bool bFlag1 = false;
        bool bFlag2 = false;
        bool bFlag3 = false;
        bool bFlag4 = false;
        bool bFlag5 = false;
        bool bFlag6 = false;
    };

    // A finished local recording (Event_RecordInfo); the channel is GetCodeId().
    struct RecordInfo_t
    {
        std::string strFilePath;             // UTF-8, as written
        unsigned long long nStartTimeMs = 0; // frame time of its first and last picture, ms since 1970
        unsigned long long nEndTimeMs = 0;
        unsigned nFrameCount = 0;     // pictures written
        unsigned nFramesReceived = 0; // pictures the stream delivered while recording (written,
                                      // dropped while the disk fell behind, or not JPEG)
        int nRecordParam = 0;         // handed back from LocalRecordInfo
    };

    // The stream's fisheye description (Event_FisheyeInfo), as it sends it; a value that cannot be read
    // or is out of range is 0.
    struct FisheyeInfo_t
    {
        unsigned short nRadius = 0;  // A: radius of the fisheye circle, picture pixels
        unsigned short nCenterX = 0; // B, C: its centre
        unsigned short nCenterY = 0;
        int nFovCenti = 0; // D: the lens's field of view, hundredths of a degree
        int nMount = 0;    // E: the mount the camera reports, 1 ceiling, 2 wall, 3 ground
    };

    CPreviewParam(int nEventType, int nEventResult, int nObjectHandle)
        : Orvex::BaseParam(Orvex::Business_Preview, nEventType, nEventResult)
        , m_nObjectHandle(nObjectHandle)
    {
    }

    int GetObjectHandle() const { return m_nObjectHandle; }

    // Event_GetStreamResult: the address the stream was requested from and the platform's own code.
    const std::string& GetRtspConnectIp() const { return m_strConnectIp; }
    int GetRtspConnectPort() const { return m_nConnectPort; }
    int GetUserErrorCode() const { return m_nUserErrorCode; }
    // true when the platform gave the main stream instead of the sub stream asked for.
    bool IsForceMainStream() const { return m_bForceMainStream; }

    // The channel code the event is about (close result, lock events).
    const std::string& GetCodeId() const { return m_strCodeId; }
    // Extra value of lock events (1 lock, 2 unlock).
    int GetParam() const { return m_nParam; }
    // Event_FirstDataParse: StreamManufacture.
    int GetStreamManufacture() const { return m_nStreamManufacture; }
    const PictureInfo_t& GetPictureInfo() const { return m_pictureInfo; }
    const RecordInfo_t& GetRecordInfo() const { return m_recordInfo; }
    const FisheyeInfo_t& GetFisheyeInfo() const { return m_fisheyeInfo; }

    void SetConnectAddress(const std::string& strIp, int nPort)
    {
        m_strConnectIp = strIp;
        m_nConnectPort = nPort;
    }
    void SetUserErrorCode(int nCode) { m_nUserErrorCode = nCode; }
    void SetForceMainStream(bool bForce) { m_bForceMainStream = bForce; }
    void SetCodeId(const std::string& strCodeId) { m_strCodeId = strCodeId; }
    void SetParam(int nParam) { m_nParam = nParam; }
    void SetStreamManufacture(int nManufacture) { m_nStreamManufacture = nManufacture; }
    void SetPictureInfo(const PictureInfo_t& info) { m_pictureInfo = info; }
    void SetRecordInfo(const RecordInfo_t& info) { m_recordInfo = info; }
    void SetFisheyeInfo(const FisheyeInfo_t& info) { m_fisheyeInfo = info; }

private:
    int m_nObjectHandle;
    std::string m_strConnectIp;
    int m_nConnectPort = 0;
    int m_nUserErrorCode = 0;
    bool m_bForceMainStream = false;
    std::string m_strCodeId;
    int m_nParam = 0;
    int m_nStreamManufacture = StreamManufacture_Generic;
    PictureInfo_t m_pictureInfo;
    RecordInfo_t m_recordInfo;
    FisheyeInfo_t m_fisheyeInfo;
};

} // namespace Lumora
