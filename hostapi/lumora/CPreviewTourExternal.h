#pragma once
#include "lumora/PreviewTourTypes.h"

namespace Orvex {
class IObserver;
}

namespace Lumora {

// A preview tour: rotates a group of channels, or of saved views, through the cells of a live window.
// Made and destroyed by the preview manager (CreatePreviewTour / DestroyPreviewTour). The tour opens no
// stream itself: at every step it tells its observers (business 27, CPreviewTourParam, on the tour's own
// thread) which cells to close, change and open, and the window's owner does it.
//
// Channel tour (SetVideoGroup): the channels are laid out over the group's cells in pages, the first
// channel in the first cell; every step shows the next page, after the last page the first again.
//   nValueA: seconds each page stays (values below 1 count as 1, above 3600 as 3600);
//   nValueB: stream type the cells open (1 main, 2 sub stream 1, 3 sub stream 2; others: main).
// A group of one cell changes that cell's channel at every step (Event_ChangeWnd); larger groups close
// the cells the next page leaves empty (Event_CloseWnd) and open the page (Event_OpenWnd). A group whose
// channels fit on one page is opened once and then stays.
//
// View tour (SetViewGroup): every step shows the next view: the cells the view leaves empty are closed
// (wake-up set: a later view may fill them), then the view's cells are opened with the view's code.
//   nValue: seconds each view stays (as nValueA).
//
// Calls come from the GUI thread; StopTour() returns once no step runs or is reported any more.
class CPreviewTourExternal
{
public:
    enum State
    {
        State_Idle = 0,    // made, or stopped
        State_Running = 1, // started
    };

    virtual ~CPreviewTourExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // The group to rotate; replaces an earlier group or view group. 0, or -1 while the tour runs.
    virtual int SetVideoGroup(const VideoGroup& group) = 0;
    virtual int SetViewGroup(const ViewGroup& group) = 0;
    // Reports the first step at once (on the tour's thread), then one step per interval. 0, or -1 without
    // a group, for a group without cells or channels (views), or when the tour runs already.
    virtual int StartTour() = 0;
    // 0, or -1 when the tour does not run.
    virtual int StopTour() = 0;
    // State.
    virtual int GetState() const = 0;
    // Key of the tour's notifications; never -1 and never the handle of another tour or preview.
    virtual int GetObjectHandle() const = 0;
};

} // namespace Lumora
