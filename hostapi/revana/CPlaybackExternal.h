#pragma once
#include <cstdint>
#include <string>

#include "lumora/PreviewTypes.h"

namespace Revana {

// A local recording of a playback: the same record as a live preview's.
using LocalRecordInfo = Lumora::LocalRecordInfo;

// An instant playback in one cell: plays a window of a channel's platform recordings into the cell's
// drawing surface, with snapshots and a local recording of what it plays. Made and destroyed by the
// playback manager (CreatePlayback / DestroyPlayback).
//
// Calls come from the GUI thread; the results reach the playback manager's observers as CPlaybackParam
// (business 19) from the host's threads, for the handle GetObjectHandle() reports. StopPlayback()
// returns once the playback's last results are out (a recording is finished first).
class CPlaybackExternal
{
public:
    static constexpr int kRecentSeconds = 30;
    // Snapshot bursts as the live preview takes them.
    static constexpr int kBurstCount = 5;
    static constexpr int kBurstIntervalMs = 200;

    virtual ~CPlaybackExternal() = default;

    // Plays [nStartTime, nEndTime] (seconds since 1970) of the channel's stream nStreamType into hWnd (a
    // surface as for a live preview) at dSpeed times real time; a playback already running is stopped
    // first. 0 when the request is under way; -1 for an empty channel, a window whose end is not after
    // its start, a speed the platform does not play, a handle that is no widget, or no logged-in session.
    virtual int StartPlayback(Lumora::NativeHandle hWnd, const std::string& strChannelId, int nStreamType,
                              int64_t nStartTime, int64_t nEndTime, double dSpeed) = 0;
    // The last nSeconds up to now, at normal speed, main stream.
    virtual int PlayRecent(Lumora::NativeHandle hWnd, const std::string& strChannelId,
                           int nSeconds = kRecentSeconds) = 0;
    // Ends the playback (and its recording). 0, or -1 when none ran.
    virtual int StopPlayback() = 0;

    // 1 while the playback plays forward (requested or showing pictures), 0 when stopped, ended at the
    // window's end, failed or lost.
    virtual int GetPlaybackState() const = 0;
    // Recordings play forward only: false.
    virtual bool IsReversePlayback() const = 0;
    virtual std::string GetChannelId() const = 0;
    // The key of its results; -1 before the first StartPlayback.
    virtual int GetObjectHandle() const = 0;
    // The recorded instant of the newest picture, ms since 1970; 0 before any.
    virtual unsigned long long GetFrameTime() const = 0;

    // The newest picture as Event_CapturePicture, its bytes in the PictureInfo_t (no file is written:
    // the caller saves it); the texts and nParam are handed back; bFlag is bFlag1, and bFlags the six
    // flags. 0 when under way; -1 when nothing plays. A failure later (no picture yet, not a JPEG) is the
    // event's result -1.
    virtual int CapturePicture(std::string strDateFolder, std::string strChannelName, int nParam, bool bFlag1,
                               bool bFlag2, bool bFlag3, bool bFlag4, bool bFlag5, bool bFlag6) = 0;
    // A burst of kBurstCount pictures kBurstIntervalMs apart, each as CapturePicture reports it, with
    // bContinuous set and cLeading 1 on the first.
    virtual int MultiCapturePicture(std::string strDateFolder, std::string strChannelName, int nParam) = 0;

    // Local recording of what plays, as a live preview records (Matroska, the JPEG pictures as they
    // are): Event_RecordStart or Event_RecordFileFailed, later Event_RecordStop and Event_RecordFinish.
    virtual int StartRecord(const LocalRecordInfo& info) = 0;
    virtual int StopRecord() = 0;
    virtual bool IsRecord() const = 0;
    virtual void SetRecordStartTime(int64_t nStartTime) = 0;
    virtual int64_t GetRecordStartTime() const = 0;

    // Shows only the rectangle (left, top, right, bottom) of the decoded picture, scaled into hWnd; bEnable
    // false (or an empty rectangle) shows the whole picture again. 0; -1 when hWnd is not the playback's.
    virtual int SetDisplayRegion(const Lumora::DisplayRegion& region, Lumora::NativeHandle hWnd, bool bEnable) = 0;
    // The size of the newest decoded picture; false before the first.
    virtual bool GetPictureSize(int& nWidth, int& nHeight) const = 0;

    // The recordings carry no sound: opening only sets the flag IsOpenSound() reports. 0.
    virtual int OpenSound() = 0;
    virtual int StopSound() = 0;
    virtual bool IsOpenSound() const = 0;
};

} // namespace Revana
