#pragma once
#include <functional>
#include <map>
#include <mutex>

#include <QPoint>
#include <QRect>

#include "livevideo/ICellStreamListener.h"
#include "velmo/NativeHandle.h"

namespace Lumora {
class CPreviewExternal;
}
namespace Revana {
class CPlaybackExternal;
}

namespace Lvw {

// The digital zoom of the live cells, keyed by the native handle of the surface a stream renders into.
// A wheel step magnifies the cell's picture by one level around the pointer, a drag moves the magnified
// part; nothing is asked of the camera: the chosen rectangle of the decoded picture is handed to the
// cell's player (SetDisplayRegion), which scales it into the cell.
//
// An entry lives from a stream's first picture (AddPreview, or AddPlayback for an instant playback) to the
// end of that stream (Remove), so every stream starts at level 0. The rectangle arithmetic is in the
// static functions below, which need no widget.
//
// Results: -1 when the handle has no entry, the picture size cannot be read, the pointer is outside the
// cell or the handle is no widget; otherwise as each operation says. Every failure is silent.
//
// Thread: called from the GUI thread; every operation holds the object's mutex for its whole run, so a
// host-side caller may use it too.
//
// As a follower of the cells' streams it gives an entry to a stream with its first picture and removes it
// (the whole picture shown again) when the stream is replaced, lost, stopped or closed.
class CDigitalZoomMgr : public ICellStreamListener
{
public:
    // Rectangles are in picture pixels with inclusive right and bottom (QRect::setCoords), as the player's
    // display region takes them: the whole 1920x1080 picture is (0, 0, 1920, 1080).
    using LevelTable = std::map<int, QRect>;
    static constexpr int kMaxLevels = 10;

    // Where the pointer is, in global coordinates (QCursor::pos() unless a test sets another source).
    using CursorSource = std::function<QPoint()>;

    CDigitalZoomMgr();

    // -1 when the handle already has an entry (or is null); else 0.
    int AddPreview(Velmo::NativeWnd hWnd, Lumora::CPreviewExternal* pPreview);
    int AddPlayback(Velmo::NativeWnd hWnd, Revana::CPlaybackExternal* pPlayback);
    // -1 when the handle has no entry; else 0. The live picture is shown whole again (the preview's
    // display region is switched off), so the stream that follows in the cell does not inherit the crop;
    // the player must still be alive. A playback's region goes with the playback, which is gone by now.
    int Remove(Velmo::NativeWnd hWnd);

    // One wheel step, inward when nIn is 1, outward when 0, around the pointer. The level reached; the
    // same level, with nothing applied, beyond the deepest or the shallowest level.
    int Zoom(Velmo::NativeWnd hWnd, int nIn);
    // A drag under way from (x1, y1) to (x2, y2) in the cell widget's pixels: shows the magnified part
    // moved with it, kept inside the picture. 0.
    int Move(Velmo::NativeWnd hWnd, int x1, int y1, int x2, int y2);
    // The end of a drag: the part shown while dragging becomes the current one. -1 at level 0 and for a
    // plain click (all four values 1).
    int ApplyMove(Velmo::NativeWnd hWnd, int x1, int y1, int x2, int y2);

    bool Contains(Velmo::NativeWnd hWnd) const;
    Lumora::CPreviewExternal* GetPreview(Velmo::NativeWnd hWnd) const;
    int Count() const;
    // The zoom level of the handle's entry; -1 without one.
    int GetLevel(Velmo::NativeWnd hWnd) const;
    // The part of the picture shown now (the current rectangle); a null rectangle without an entry.
    QRect GetCurrentRect(Velmo::NativeWnd hWnd) const;

    void SetCursorSource(CursorSource fnCursor);

    // The rectangle of each level for a w x h picture: level i is (0, 0, w*(10-i)/10, h*(10-i)/10), at
    // most ten levels, ending after the first level whose width repeats the one before.
    void OnFirstFrame(WndChannel_Info_t& info) override;
    void OnStreamReplacing(WndChannel_Info_t& info) override;
    void OnStreamLost(WndChannel_Info_t& info) override;
    void OnStreamStopped(WndChannel_Info_t& info) override;
    void OnCellClosing(WndChannel_Info_t& info) override;

    static LevelTable BuildLevels(int nWidth, int nHeight);
    // The rectangle after one step from rcCurrent to the level rectangle rcLevel, keeping the picture
    // point under ptPointer (in the cell's parent) under it; rcCell is the cell in its parent.
    static QRect ZoomInRect(const QRect& rcCurrent, const QRect& rcLevel, const QRect& rcCell, const QPoint& ptPointer);
    static QRect ZoomOutRect(const QRect& rcCurrent, const QRect& rcLevel, const QRect& rcCell, const QPoint& ptPointer,
                             int nPicWidth, int nPicHeight);
    // rcCurrent moved by the drag (x1, y1) -> (x2, y2) across a cell of sizeCell, clamped to the picture.
    static QRect MoveRect(const QRect& rcCurrent, const QSize& sizeCell, int x1, int y1, int x2, int y2, int nPicWidth,
                          int nPicHeight);

private:
    struct ZoomInfo_t
    {
        int nPicWidth = 0;
        int nPicHeight = 0;
        QRect rcCurrent;
        int nLevel = 0;
        LevelTable mapLevelRect;
        QRect rcLast;
        QRect rcMoving;
        Lumora::CPreviewExternal* pPreview = nullptr;
        Revana::CPlaybackExternal* pPlayback = nullptr;
    };

    int Add(Velmo::NativeWnd hWnd, const ZoomInfo_t& info);
    // The handle's entry or null; the caller holds the mutex.
    ZoomInfo_t* Find(Velmo::NativeWnd hWnd);
    const ZoomInfo_t* Find(Velmo::NativeWnd hWnd) const;
    static bool PictureSize(const ZoomInfo_t& info, int& nWidth, int& nHeight);
    static void Apply(const ZoomInfo_t& info, const QRect& rcRegion, Velmo::NativeWnd hWnd);

    mutable std::mutex m_mutex;
    std::map<Velmo::NativeWnd, ZoomInfo_t> m_mapZoom;
    CursorSource m_fnCursor;
};

} // namespace Lvw
