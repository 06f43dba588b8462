#pragma once
#include <QMap>
#include <QString>

#include "livevideo/ICellStreamListener.h"
#include "livevideo/SplitTraceTypes.h"

namespace Lvw {

class CCellContext;
class CDigitalZoomMgr;
class QBasePlayWnd;

// The split trace of the live window's cells: entering and leaving a mode, the channel's region layout (stored,
// else the mode's defaults), the coloured frames and separators over the cell, the layout file, and editing a
// region by dragging and by the wheel. The window's split-trace operations forward here.
//
// Layouts are kept per channel in the window's CSplitInfoFile (the play window's maps), also while no cell shows
// the channel, and written whenever the frames of a cell are brought up to date, and when a stored layout is
// dropped by choosing mode 0; only with a login manager, whose login information names the entries (user id and
// platform address). Frames are in the cell's logical pixels and follow the cell's size.
//
// It follows the cell's stream: an exchange leaves the mode, a close removes the arrangement (the layout
// stays), and a cell reopened after a loss returns to its mode with its first picture.
//
// It works on the play window's cell surfaces (their frames, play rectangles and the layout file the play
// window keeps), never on the live window.
//
// Thread: GUI thread.
class CSplitTraceControl : public ICellStreamListener
{
public:
    CSplitTraceControl(const CCellContext& context, QBasePlayWnd& surfaces, const CDigitalZoomMgr& zoom);

    // Reads the operator's layouts (InitLogic); false without a login manager or a readable file.
    bool LoadLayouts();

    // 0, or -1 without a grid, record, playing preview, or when the preview refuses the mode (nothing changes).
    int SetSplitTraceMode(int nMode, int nWnd);
    void ExitSplitTrace(int nWnd);
    // The cell's video closes: the grid forgets the arrangement and the frames go; the channel's layout is
    // kept (in memory and so in the file), for the next opening of the channel.
    void RemoveSplitTrace(int nWnd);
    void ApplySplitTraceLayout(int nWnd, int nMode);
    // Draws the cell's frames from the channel's layout and writes the layouts.
    void UpdateSplitTraceFrames(int nWnd, int nMode, int nSelected);
    // The cell's surface changed its size (window resize, full screen, division): the frames of a cell in
    // split trace are drawn again for it (nothing is written).
    void OnCellResized(int nWnd);

    // Editing (cells 0 to 63 in a mode other than 0 only). A drag that starts on a region's frame in the
    // panorama moves that region with the pointer; one that starts in a detail window moves the region under
    // it the other way, as if the picture were dragged. The wheel over a detail window (or over a frame in the
    // panorama) makes its region smaller (wheel forward) or larger. Regions stay inside the picture.
    void OnMouseMove(int nWnd, int nPressX, int nPressY, int nX, int nY, bool bRelease);
    void OnWheel(int nWnd, int nDelta);

    void OnStreamReplacing(WndChannel_Info_t& info) override;
    void OnStreamReopened(WndChannel_Info_t& info, const WndChannel_Info_t& stored) override;
    void OnFirstFrame(WndChannel_Info_t& info) override;
    void OnCellClosing(WndChannel_Info_t& info) override;

    // The two login texts the file keys entries with; false without a login manager or login information.
    bool LoginTexts(QString& strLoginA, QString& strLoginB) const;

private:
    bool SaveLayouts();
    // The size of the picture the playing cell shows, 0 x 0 when it plays none.
    void FrameSize(int nWnd, int& nWidth, int& nHeight) const;
    // The frames of mode nMode over the cell's play rectangle (none for mode 0); false when nothing was drawn.
    bool DrawFrames(int nWnd, int nMode, int nSelected);
    // The record's channel layout, when it holds the regions of nMode.
    SplitTraceLayout* LayoutOf(int nWnd, int nMode);
    // The region table handed to the preview, from the channel's layout.
    void PassRegions(int nWnd, const SplitTraceLayout& layout);
    void AfterEdit(int nWnd, int nMode, int nRegion);
    // The region to edit at a cell point: the detail window's (bPan) or the framed one in the panorama.
    int RegionAtPoint(int nWnd, int nMode, int nX, int nY, bool& bPan);

    struct SDrag
    {
        int nWnd = -1;
        int nRegion = -1;
        bool bPan = false;
        SplitTraceRegion start;
    };

    const CCellContext& m_context;
    QBasePlayWnd& m_surfaces;
    const CDigitalZoomMgr& m_zoom;
    QMap<int, int> m_mapPendingMode; // cells reopened in a mode, until their first picture
    SDrag m_drag;
};

} // namespace Lvw
