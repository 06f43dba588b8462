#pragma once
#include <memory>
#include <string>

#include "lumora/FisheyeFrameRequest.h"
#include "lumora/IFrameFilter.h"
#include "lumora/PreviewTypes.h"
#include "lumora/SplitTraceRegion.h"

namespace Lumora {

// One live stream of a channel, shown in one drawing surface (a cell of the grid). Made and destroyed
// by the preview manager (CreatePreview / DestroyPreview).
//
// Calls come from the GUI thread. The stream is fetched and decoded on a thread of the preview's own;
// its results reach the manager's observers from that thread as CPreviewParam (business 26), always
// for the handle GetObjectHandle() reports at that moment. CloseVideo() returns promptly, and once it
// has returned the preview sends nothing more. Never call CloseVideo() or DestroyPreview() from an
// observer's NotifyObserver: hand the work to the GUI thread as observers always do.
//
// Results of a stream, in order: Event_StreamRequesting, then Event_GetStreamResult (0, or a failure
// that ends the stream), Event_FirstDataParse, Event_FirstStreamOccur; later, when the stream breaks
// off, Event_StreamRunState. Instead of Event_GetStreamResult the stream may also end with
// Event_RequestTimeout or Event_NoDeviceRight. CloseVideo() of a running stream sends
// Event_CloseStreamResult last.
class CPreviewExternal
{
public:
    virtual ~CPreviewExternal() = default;

    // The stream to play and where: channel, stream type, surface, module, flag. Takes effect at the
    // next OpenVideo() except for the surface, which changes at once. 0, or -1 for an empty channel id
    // or a surface handle that is no live widget.
    virtual int SetVideoParam(const VideoParam& param) = 0;
    virtual VideoParam GetVideoParam() const = 0;
    // Kept and handed back; see VideoRouteParam. Returns 0.
    virtual int SetVideoRouteParam(const VideoRouteParam& param) = 0;
    virtual VideoRouteParam GetVideoRouteParam() const = 0;
    // The short form used when a cell is opened by channel id alone: channel, surface and stream type
    // (nPlayMode and strExtra are accepted and not used). Same results as SetVideoParam.
    virtual int SetPreviewVideoParam(const std::string& strChannelId, NativeHandle hWnd, int nPlayMode, int nStreamType,
                                     const std::string& strExtra) = 0;

    // Starts the stream. 0 when the request is under way (its results follow as events); -1 at once
    // when no channel is set, the surface handle names no widget, or no logged-in platform session
    // exists. A stream already running is closed first (silently).
    virtual int OpenVideo() = 0;
    // Stops the stream: closes the connection and waits for the player's thread. 0, or -1 when no
    // stream was opened.
    virtual int CloseVideo() = 0;
    // Replaces the running stream by another stream type of the same channel: the old stream stops,
    // the object handle changes (Event_StreamStopped and Event_HandleChanged with the new handle), and
    // the new stream reports as after OpenVideo(). 0 (also when the type is the current one), -1 when
    // no stream is open or the type is not 1, 2 or 3.
    virtual int ExchangeStreamType(int nStreamType) = 0;

    // Shows only this part of the picture, scaled over the surface; bEnable false shows the whole
    // picture again. hWnd is the surface the region belongs to (null: the preview's surface); another
    // surface gives -1. An empty region (after cutting it to the picture) shows the whole picture.
    // Takes effect with the next picture. 0 or -1.
    virtual int SetDisplayRegion(const DisplayRegion& region, NativeHandle hWnd, bool bEnable) = 0;

    // VideoState.
    virtual int GetVideoState() const = 0;
    // Size of the decoded pictures (before any display region); false until a picture was decoded.
    virtual bool GetPictureSize(int& nWidth, int& nHeight) const = 0;
    // DemuxDecType of the stream.
    virtual int GetDemuxDecType() const = 0;
    // Bit rate of the stream's pictures in kbit/s over the last seconds; 0 when unknown or stalled.
    virtual double GetRealFrameBitRate() const = 0;
    // Key of every result this preview reports; a new value after each OpenVideo() and stream change,
    // never -1 and never the value of another preview.
    virtual int GetObjectHandle() const = 0;
    // Time of the newest decoded picture as the platform stamped it (ms since 1970), 0 before any.
    virtual unsigned long long GetFrameTime() const = 0;

    // Sound of the stream. The MJPEG streams of this platform carry no audio: opening succeeds (0) and
    // only sets the flag that IsOpenSound() reports; StopSound() clears it and returns 0.
    virtual int OpenSound() = 0;
    virtual int StopSound() = 0;
    virtual bool IsOpenSound() const = 0;

    // Fisheye information of the stream: a stream that describes its fisheye picture (answer header
    // X-Fisheye) reports it once, after Event_GetStreamResult, as Event_FisheyeInfo. Returns 0.
    virtual int SetFishInfoCallBack() = 0;
    // See IFrameNotifyFun. Replaces an earlier registration; an empty function removes it. Returns 0.
    virtual int RegisterIFrameNotifyFun(IFrameNotifyFun fnNotify) = 0;
    // Asks the platform to lock (bLock) or unlock the channel's video for the logged-in user: while
    // it is locked other users cannot watch it, and their running streams of it end. The result
    // follows as Event_LockResult from a host thread (see CPreviewParam). 0 when the request is on
    // its way; -1 without an open stream or a logged-in session.
    virtual int LockVideo(bool bLock) = 0;
    // Every stream is a unicast HTTP stream: false.
    virtual bool IsMulitcast() const = 0;

    // ---- snapshots ----
    // Writes the newest picture of the stream, the JPEG bytes exactly as the platform sent them, to a
    // file, on a thread of the host's; the result follows as Event_CapturePicture from that thread, its
    // PictureInfo_t holding the path, the six flags in argument order (bFlag1, bFlag2, bFlag3, bFlag4,
    // bFlag5, bFlag6) and bContinuous false. strChannelId names the picture (empty: the preview's
    // channel). strPicturePath: empty writes into the host's picture folder, in a folder of the local
    // date (yyyyMMdd); a path ending with a separator is the folder to write into (no date folder is
    // added); any other text is the file itself. 0 when the picture is on its way; -1 when the stream
    // is not playing. A failure later (no picture yet, a picture that is not a JPEG, a folder that
    // cannot be made or written) is the event's result (StreamResult_Failed), with a log line.
    virtual int CapturePicture(bool bFlag1, bool bFlag2, bool bFlag3, std::string strChannelId,
                               std::string strPicturePath, bool bFlag4, bool bFlag5, bool bFlag6)
    {
        (void)bFlag1, (void)bFlag2, (void)bFlag3, (void)strChannelId, (void)strPicturePath, (void)bFlag4, (void)bFlag5,
            (void)bFlag6;
        return -1;
    }
    // A burst: kBurstCount pictures, kBurstIntervalMs apart (each a newer picture than the one before
    // when the stream delivers one in time), each written and reported as by CapturePicture with
    // bContinuous true; the first of the burst has cLeading 1. Same arguments and results.
    static constexpr int kBurstCount = 5;
    static constexpr int kBurstIntervalMs = 200;
    virtual int MultiCapturePicture(std::string strChannelId, std::string strPicturePath)
    {
        (void)strChannelId, (void)strPicturePath;
        return -1;
    }

    // ---- local recording ----
    // Writes the stream as it arrives into a Matroska file: the JPEG pictures as they are (codec
    // MJPEG, no re-encoding), timed by the platform's frame times. The file is written on a thread of
    // the host's and stays playable when the process dies while recording (at most the last second is
    // lost). Results, from the host's threads: Event_RecordStart (0 once the file is open and its
    // header written), or Event_RecordFileFailed (the folder or file cannot be made or written; the
    // recording is over); Event_RecordStop after StopRecord(), a full disk or the end of the stream
    // (0, or a failure when the file could not be completed), then Event_RecordInfo with the
    // RecordInfo_t of the finished file. CloseVideo() ends a recording first and sends these before it
    // returns. 0 when the recording is under way, -1 when the stream is not playing, a recording runs
    // already, or the path is empty.
    virtual int StartRecord(const LocalRecordInfo& info)
    {
        (void)info;
        return -1;
    }
    // Ends the recording (the file is completed on the host's thread). 0, or -1 when none runs.
    virtual int StopRecord() { return -1; }
    // true from StartRecord() until the recording ends (stopped, failed, or the stream ended).
    virtual bool IsRecord() const { return false; }
    // A start time the caller keeps with the recording (seconds since 1970), handed back as it is.
    virtual void SetRecordStartTime(int64_t nStartTime) { (void)nStartTime; }
    virtual int64_t GetRecordStartTime() const { return 0; }
    // The channel code the preview plays (the one of its VideoParam).
    virtual std::string GetPreviewCode() const { return std::string(); }

    // ---- play mode and picture colour ----
    // How pictures are shown: mode 0 (realtime) shows each picture as soon as it is decoded (nValue is not
    // used); modes 1, 2 and 3 hold the pictures in a buffer of nValue milliseconds (1 to 5000) and show them
    // at the spacing the stream stamped them with, so an uneven arrival plays evenly, nValue later. Applies
    // to the running stream and to later ones of this preview. false for another mode or value.
    virtual bool SetPlayStreamMode(int nMode, int nValue)
    {
        (void)nMode, (void)nValue;
        return false;
    }
    virtual int GetPlayStreamMode() const { return 0; }
    // Brightness, contrast, saturation and hue of the shown pictures, each 0 to 100, 50 leaving the picture
    // as it is. The player applies them to every picture it shows; snapshots and recordings keep the
    // stream's pictures. false for a value outside 0 to 100.
    virtual bool SetVideoColor(int nBrightness, int nContrast, int nSaturation, int nHue)
    {
        (void)nBrightness, (void)nContrast, (void)nSaturation, (void)nHue;
        return false;
    }
    virtual void GetVideoColor(int& nBrightness, int& nContrast, int& nSaturation, int& nHue) const
    {
        nBrightness = nContrast = nSaturation = nHue = 50;
    }
    // ---- split trace ----
    // Shows the stream in split-trace mode nMode (SplitTraceRegion.h): the panorama and, in each detail
    // window of the mode's arrangement, the crop of one region, painted into the picture the surface
    // shows. 0 shows the plain picture again. Takes effect with the next picture. 0, or -1 for a mode
    // other than 0, 1, 2, 4, 5.
    virtual int SplitProc(int nMode)
    {
        (void)nMode;
        return -1;
    }
    // The regions the detail windows show, in picture pixels: the first nCount entries of pRegion (at most
    // kSplitTraceMaxRegions are taken; a mode uses the first 3, 5, 3 or 6). Regions are cut to the
    // picture; one with nothing inside leaves its window black. 0, or -1 for a null table.
    virtual int SplitProcUpdate(const SplitTraceRegion* pRegion, int nCount)
    {
        (void)pRegion, (void)nCount;
        return -1;
    }
    // ---- intelligent-video overlays ----
    // Kinds of SetIVSShowFlag.
    enum IvsKind
    {
        IvsKind_Rule = 1,   // the analysis rules: tripwires (lines) and regions
        IvsKind_Object = 2, // the detected objects: boxes with their labels
    };
    // Whether the stream's intelligent-video metadata of that kind is drawn over the pictures it describes
    // (both off for a new preview; kept across streams). Takes effect with the next picture. 0, or -1 for
    // another kind.
    virtual int SetIVSShowFlag(int nKind, bool bShow)
    {
        (void)nKind, (void)bShow;
        return -1;
    }
    virtual bool GetIVSShowFlag(int nKind) const
    {
        (void)nKind;
        return false;
    }

    // ---- fisheye ----
    // The lens the correction of this stream uses (centre and radius in picture pixels, field of view in
    // hundredths of a degree, mount). 0, or -1 for values that describe no lens.
    virtual int UpdateFisheyeOptParam(int nCenterX, int nCenterY, int nRadius, int nFovCenti, int nMount)
    {
        (void)nCenterX, (void)nCenterY, (void)nRadius, (void)nFovCenti, (void)nMount;
        return -1;
    }
    // The frame description of the corrected picture for a cell size and layout (see
    // FisheyeFrameRequest_t). 1 when filled, 0 otherwise.
    virtual int GetFisheyeInfo(FisheyeFrameRequest_t& request)
    {
        (void)request;
        return 0;
    }
    // A step run on every decoded picture before it is shown (null: none). 0, or -1 when the preview
    // cannot run one.
    virtual int SetFrameFilter(std::shared_ptr<IFrameFilter> pFilter)
    {
        (void)pFilter;
        return -1;
    }
};

} // namespace Lumora
