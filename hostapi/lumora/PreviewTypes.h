#pragma once
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace Lumora {

// The native handle of the window a stream renders into: the drawing surface's widget (the same type as
// the grid's Velmo::NativeWnd, which GetWindowHwnd returns). The surface lives on the GUI thread. The
// player shows the stream's pictures, each already cut to the display region, in one of three ways,
// chosen when the surface is set:
//   1. a grid cell's surface (Velmo::CVideoSurface): the player hands each picture to the surface's
//      frame sink from its own thread; the surface paints the newest one;
//   2. any widget with a slot or Q_INVOKABLE "OnPresentFrame(QImage)": called on the GUI thread with the
//      newest picture, at most one call queued at a time (pictures in between are dropped when the GUI
//      thread is slower than the stream);
//   3. any other widget: the player paints the newest picture over it, stretched to its size, and hides
//      the widget's own painting while the stream shows.
// In every way a null image (or, for 3, the end of the covering) tells that the stream stopped: closed,
// lost or failed. Pictures are decoded at about the surface's size (never above the picture's own size)
// and keep the picture's aspect ratio; the surface scales them into its area.
using NativeHandle = QWidget*;

// What a preview object is doing, as GetVideoState() reports it. The value changes in step with the
// notifications: a state reached together with a notification becomes visible on the GUI thread just
// before that notification's queued handling runs there.
enum VideoState
{
    VideoState_Idle = 0,       // nothing requested yet, or closed
    VideoState_Requesting = 1, // OpenVideo() ran; the platform has not answered yet
    VideoState_Playing = 3,    // the platform delivers the stream (frames follow)
    VideoState_Stopped = 4,    // the stream failed, timed out, was refused or lost; CloseVideo() next
};

// Codec of the stream as GetDemuxDecType() reports it (0 until the stream's first part was read).
enum DemuxDecType
{
    DemuxDecType_Unknown = 0,
    DemuxDecType_H264 = 2,
    DemuxDecType_Mjpeg = 3,
    DemuxDecType_H265 = 12,
};

// Stream types of a channel.
enum StreamType
{
    StreamType_Main = 1,
    StreamType_Sub1 = 2,
    StreamType_Sub2 = 3,
};

// The stream a preview object plays and where it shows it.
struct VideoParam
{
    std::string strChannelId;          // channel code (UTF-8)
    int nStreamType = StreamType_Main; // StreamType; anything else plays the main stream
    NativeHandle hWnd = nullptr;       // drawing surface; null decodes without showing anything
    std::string strModuleName;         // the requesting module, for the log
    bool bVideoFlag = false;           // kept and handed back by GetVideoParam; no effect on the stream
};

// Relay routes of a stream. This platform serves every stream itself, so the routes are kept and
// handed back but do not change where the stream comes from.
struct VideoRouteParam
{
    bool bRoute = false;
    std::string strRoute1;
    std::string strRoute2;
    std::string strRoute3;
};

// A rectangle of the decoded picture in picture pixels: left and top inclusive, right and bottom
// exclusive, so (0, 0, width, height) is the whole picture. Parts outside the picture are cut off.
struct DisplayRegion
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Called on the player's thread with the object handle when the first key frame after the
// registration has been decoded (every picture of an MJPEG stream is a key frame). One call per
// registration.
using IFrameNotifyFun = std::function<void(int nObjectHandle)>;

// A local recording asked of a preview: the file to write and the record settings' value that comes
// with the path (kept and handed back; the writer does not use it).
struct LocalRecordInfo
{
    std::string strFilePath; // UTF-8; ".mkv" is added unless the name ends with it
    int nRecordParam = 0;
};

} // namespace Lumora
