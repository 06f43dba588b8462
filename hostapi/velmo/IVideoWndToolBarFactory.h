#pragma once

namespace Velmo {

class CVideoWndToolBar;

// Makes and refreshes the toolbars of the grid's cells. All calls come from the grid on the GUI thread.
class IVideoWndToolBarFactory
{
public:
    virtual ~IVideoWndToolBarFactory() = default;

    // A new toolbar (no parent) for a cell that needs one, or null for no toolbar. The grid takes ownership,
    // reparents it over the cell, sets its cell index and its button listener. Called at most once per
    // cell, the first time the cell's toolbar is needed (hover, UpdateToolBar, SetToolBarVisible).
    virtual CVideoWndToolBar* CreateVideoWndToolBar() = 0;
    // Brings a toolbar up to date for the cell pBar->GetWndIndex(). May call the grid back (visibility,
    // texts) and may change the bar's buttons.
    virtual void UpdateVideoWndToolBar(CVideoWndToolBar* pBar) = 0;
    // The grid is about to delete pBar (grid destroyed or factory replaced): forget any pointer to it.
    virtual void ReleaseVideoWndToolBar(CVideoWndToolBar* pBar) = 0;
};

} // namespace Velmo
