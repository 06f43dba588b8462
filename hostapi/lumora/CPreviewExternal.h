#pragma once
#include <string>

#include "lumora/PreviewTypes.h"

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
    virtual int SetPreviewVideoParam(const std::string& strChannelId, NativeHandle hWnd, int nPlayMode,
                                     int nStreamType, const std::string& strExtra) = 0;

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

    // Fisheye information of the stream (Event_FisheyeInfo); these streams carry none. Returns 0.
    virtual int SetFishInfoCallBack() = 0;
    // See IFrameNotifyFun. Replaces an earlier registration; an empty function removes it. Returns 0.
    virtual int RegisterIFrameNotifyFun(IFrameNotifyFun fnNotify) = 0;
    // Locking a channel's video is not offered by this platform: -1.
    virtual int LockVideo(bool bLock) = 0;
    // Every stream is a unicast HTTP stream: false.
    virtual bool IsMulitcast() const = 0;
};

} // namespace Lumora
