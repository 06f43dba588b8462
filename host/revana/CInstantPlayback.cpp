/*
 * Plays a recorded time window of one channel through a single Lumora::CPlaybackPreview at a time,
 * behind the CPlaybackExternal interface. StartPlayback checks the request, stops any earlier
 * player, builds and opens a new one, and only then publishes it under m_mutex. After that, each
 * query and command locks m_mutex and forwards to the current player, or answers 0, false or -1
 * when none exists. Snapshots and recordings pass the player callbacks that hold copies of the
 * notify function, channel and handle, and turn each player result into a CPlaybackParam event
 * sent through fnNotify. The last handle, record start time and sound flag are atomics read and
 * written without the lock.
 */
#include "revana/CInstantPlayback.h"

#include <QDateTime>

#include "kvl/HostLog.h"
#include "lumora/CFrameTap.h"
#include "lumora/CPlaybackPreview.h"
#include "lumora/CPreviewParam.h"

namespace Revana {

namespace {

const double kNormalSpeed = 1.0;
// Stream type that PlayRecent always asks for; StartPlayback lets the caller choose.
const int kMainStream = 1;

} // namespace

// No player exists until StartPlayback; the context is what every player made here is built on.
CInstantPlayback::CInstantPlayback(std::shared_ptr<Lumora::CPreviewContext> pContext, NotifyFunction fnNotify)
    : m_pContext(std::move(pContext))
    , m_fnNotify(std::move(fnNotify))
{
}

CInstantPlayback::~CInstantPlayback()
{
    // Closes a player that is still open so it does not outlive this object; with none,
    // StopPlayback just returns -1.
    StopPlayback();
}

int CInstantPlayback::StartPlayback(Lumora::NativeHandle hWnd, const std::string& strChannelId, int nStreamType,
                                    int64_t nStartTime, int64_t nEndTime, double dSpeed)
{
    // Checked before the current player is touched, so a refused request leaves a running playback
    // as it was.
    if (strChannelId.empty() || !Lumora::CPlaybackPreview::IsValidWindow(nStartTime, nEndTime, dSpeed)) {
        HOST_LOG_ERROR("instant playback of \"%s\" refused: window %lld..%lld at speed %g", strChannelId.c_str(),
                       static_cast<long long>(nStartTime), static_cast<long long>(nEndTime), dSpeed);
        return -1;
    }
    // The old player stops before the new one is built, so a failed start below leaves nothing
    // playing.
    StopPlayback();
    std::unique_ptr<Lumora::CPlaybackPreview> pPlayer(
        new Lumora::CPlaybackPreview(m_pContext, nStartTime, nEndTime, dSpeed));
    // On either failure pPlayer is destroyed at return and m_pPlayer stays empty, so
    // GetPlaybackState reports 0.
    if (pPlayer->SetPreviewVideoParam(strChannelId, hWnd, 0, nStreamType, std::string()) != 0
        || pPlayer->OpenVideo() != 0) {
        HOST_LOG_ERROR("instant playback of %s could not start", strChannelId.c_str());
        return -1;
    }
    HOST_LOG_INFO("instant playback %d: channel %s, %lld..%lld", pPlayer->GetObjectHandle(), strChannelId.c_str(),
                  static_cast<long long>(nStartTime), static_cast<long long>(nEndTime));
    // Published only once the player is open, and under the lock, so other threads see either no
    // player or an opened one, with its channel and handle set together.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept after StopPlayback, so GetObjectHandle answers -1 only until the first successful
    // start.
    m_nLastHandle = pPlayer->GetObjectHandle();
    m_strChannelId = strChannelId;
    m_pPlayer = std::move(pPlayer);
    return 0;
}

int CInstantPlayback::PlayRecent(Lumora::NativeHandle hWnd, const std::string& strChannelId, int nSeconds)
{
    // The window ends now, in seconds since the epoch, and starts nSeconds earlier; with nSeconds
    // 30 and now 1000 it is 970..1000 at normal speed, and any value of 0 or below uses
    // kRecentSeconds instead.
    const int64_t nNow = QDateTime::currentSecsSinceEpoch();
    return StartPlayback(hWnd, strChannelId, kMainStream, nNow - (nSeconds > 0 ? nSeconds : kRecentSeconds), nNow,
                         kNormalSpeed);
}

int CInstantPlayback::StopPlayback()
{
    // Moving the player out under the lock lets only one caller close it; a second, concurrent
    // stop finds it empty and returns -1.
    std::unique_ptr<Lumora::CPlaybackPreview> pPlayer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pPlayer = std::move(m_pPlayer);
    }
    if (!pPlayer)
        return -1;
    // Outside the lock: a recording's last results go out while the player closes.
    pPlayer->CloseVideo();
    // The sound flag resets with the player, while the channel id and last handle keep their
    // values; the player itself is destroyed when pPlayer leaves scope, after CloseVideo.
    m_bSound = false;
    return 0;
}

int CInstantPlayback::GetPlaybackState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pPlayer)
        return 0;
    const int nState = m_pPlayer->GetVideoState();
    // Only the requesting and playing states count as playing; every other state gives 0.
    return nState == Lumora::VideoState_Requesting || nState == Lumora::VideoState_Playing ? 1 : 0;
}

bool CInstantPlayback::IsReversePlayback() const
{
    return false;
}

std::string CInstantPlayback::GetChannelId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strChannelId;
}

int CInstantPlayback::GetObjectHandle() const
{
    return m_nLastHandle.load();
}

unsigned long long CInstantPlayback::GetFrameTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pPlayer ? m_pPlayer->GetFrameTime() : 0;
}

int CInstantPlayback::Capture(int nCount, const CPlaybackParam::PictureInfo_t& base)
{
    // The lock is held through the TakePictures call, so the player cannot be stopped and freed
    // while it is being given the request.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pPlayer) {
        HOST_LOG_ERROR("instant playback: no snapshot while nothing plays");
        return -1;
    }
    // The callback captures these copies and no pointer to this object.
    const NotifyFunction fnNotify = m_fnNotify;
    const std::string strChannel = m_strChannelId;
    const int nHandle = m_pPlayer->GetObjectHandle();
    // Shots of a continuous burst are spaced by kBurstIntervalMs; a single shot passes 0. The
    // callback is called with each picture's index and frame.
    return m_pPlayer->TakePictures(
        nCount, base.bContinuous ? kBurstIntervalMs : 0,
        [fnNotify, strChannel, nHandle, base](int nIndex, const Lumora::CFrameTap::FramePtr& pFrame) {
            CPlaybackParam::PictureInfo_t info = base;
            // Only the first picture of a continuous burst is marked leading; single shots are
            // always 0.
            info.cLeading = base.bContinuous && nIndex == 0 ? 1 : 0;
            int nResult = -1;
            // A missing frame or non-JPEG bytes still produce an event, with result -1 and no
            // picture data, so each requested picture is reported.
            if (!pFrame)
                HOST_LOG_ERROR("instant playback %d: snapshot failed, no picture yet", nHandle);
            else if (!Lumora::CFrameTap::IsJpeg(pFrame->bytes))
                HOST_LOG_ERROR("instant playback %d: snapshot failed, the picture of %d bytes is no JPEG", nHandle,
                               pFrame->bytes.size());
            else {
                // The JPEG bytes are copied into the event, with their size and the frame's time
                // in milliseconds.
                info.strPicture.assign(pFrame->bytes.constData(), static_cast<size_t>(pFrame->bytes.size()));
                info.nSize = pFrame->bytes.size();
                info.nTime = pFrame->nFrameTimeMs;
                nResult = 0;
            }
            // The event carries the handle captured when the capture started, not the player's
            // later one.
            auto pParam = std::make_shared<CPlaybackParam>(CPlaybackParam::Event_CapturePicture, nResult, nHandle);
            pParam->SetChannelId(strChannel);
            pParam->SetPictureInfo(info);
            fnNotify(pParam);
        });
}

int CInstantPlayback::CapturePicture(std::string strDateFolder, std::string strChannelName, int nParam, bool bFlag1,
                                     bool bFlag2, bool bFlag3, bool bFlag4, bool bFlag5, bool bFlag6)
{
    CPlaybackParam::PictureInfo_t base;
    base.strDateFolder = std::move(strDateFolder);
    base.strChannelName = std::move(strChannelName);
    base.nParam = nParam;
    // bFlag1 fills both bFlag and the first slot of bFlags.
    base.bFlag = bFlag1;
    const bool flags[6] = {bFlag1, bFlag2, bFlag3, bFlag4, bFlag5, bFlag6};
    std::copy(flags, flags + 6, base.bFlags);
    return Capture(1, base);
}

int CInstantPlayback::MultiCapturePicture(std::string strDateFolder, std::string strChannelName, int nParam)
{
    CPlaybackParam::PictureInfo_t base;
    base.strDateFolder = std::move(strDateFolder);
    base.strChannelName = std::move(strChannelName);
    base.nParam = nParam;
    base.bContinuous = true;
    // kBurstCount shots marked continuous; the flags keep their defaults.
    return Capture(kBurstCount, base);
}

int CInstantPlayback::StartRecord(const LocalRecordInfo& info)
{
    // Same pattern as Capture: the player is used under the lock, and the callback works only on
    // copies.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pPlayer) {
        HOST_LOG_ERROR("instant playback: no recording while nothing plays");
        return -1;
    }
    const NotifyFunction fnNotify = m_fnNotify;
    const std::string strChannel = m_strChannelId;
    const int nHandle = m_pPlayer->GetObjectHandle();
    return m_pPlayer->StartRecording(
        info, [fnNotify, strChannel, nHandle](int nEventType, int nResult,
                                              const Lumora::CPreviewParam::RecordInfo_t& record) {
            using Lumora::CPreviewParam;
            // Any event type not listed below is reported as Event_RecordFinish.
            int nType = CPlaybackParam::Event_RecordFinish;
            switch (nEventType) {
            case CPreviewParam::Event_RecordStart: nType = CPlaybackParam::Event_RecordStart; break;
            case CPreviewParam::Event_RecordStop: nType = CPlaybackParam::Event_RecordStop; break;
            case CPreviewParam::Event_RecordFileFailed: nType = CPlaybackParam::Event_RecordFileFailed; break;
            default: break;
            }
            // Copied field by field from the player's record info into the playback's.
            CPlaybackParam::RecordInfo_t recordInfo;
            recordInfo.strFilePath = record.strFilePath;
            recordInfo.nStartTimeMs = record.nStartTimeMs;
            recordInfo.nEndTimeMs = record.nEndTimeMs;
            recordInfo.nFrameCount = record.nFrameCount;
            recordInfo.nRecordParam = record.nRecordParam;
            auto pParam = std::make_shared<CPlaybackParam>(nType, nResult, nHandle);
            pParam->SetChannelId(strChannel);
            pParam->SetRecordInfo(recordInfo);
            fnNotify(pParam);
        });
}

int CInstantPlayback::StopRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // -1 when nothing plays; otherwise the player's own result.
    return m_pPlayer ? m_pPlayer->StopRecord() : -1;
}

bool CInstantPlayback::IsRecord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pPlayer && m_pPlayer->IsRecord();
}

void CInstantPlayback::SetRecordStartTime(int64_t nStartTime)
{
    // Atomic, so it is set and read without m_mutex.
    m_nRecordStartTime = nStartTime;
}

int64_t CInstantPlayback::GetRecordStartTime() const
{
    return m_nRecordStartTime.load();
}

int CInstantPlayback::SetDisplayRegion(const Lumora::DisplayRegion& region, Lumora::NativeHandle hWnd, bool bEnable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pPlayer ? m_pPlayer->SetDisplayRegion(region, hWnd, bEnable) : -1;
}

bool CInstantPlayback::GetPictureSize(int& nWidth, int& nHeight) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // False when nothing plays, leaving nWidth and nHeight untouched.
    return m_pPlayer && m_pPlayer->GetPictureSize(nWidth, nHeight);
}

int CInstantPlayback::OpenSound()
{
    // Only the flag changes; StopSound and StopPlayback clear it.
    m_bSound = true;
    return 0;
}

int CInstantPlayback::StopSound()
{
    m_bSound = false;
    return 0;
}

bool CInstantPlayback::IsOpenSound() const
{
    return m_bSound.load();
}

} // namespace Revana
