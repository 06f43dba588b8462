#pragma once

namespace Lvw {

class QRealMonitorMenuCmd;
class QRealMonitorWnd;

// The table from a menu entry's identifier to what choosing it does: a command of QRealMonitorMenuCmd, or a
// signal or operation of the live window for the selected cell. This file is the one place that ties
// identifiers to operations. GUI thread only.
class CLiveMenuDispatch
{
public:
    // Runs the command of identifier nId (x, y: where the menu was asked for, in the cell). The command's
    // result (0 done); -1 without a command object, window or selected cell, and for an identifier that
    // names no command.
    static int Dispatch(QRealMonitorMenuCmd* pCmd, int nId, int nX, int nY);
    // Whether an identifier names a command.
    static bool IsKnown(int nId);

    // Cell nWnd shows split-trace mode nMode (0 the whole picture again): 0, or -1 with a notice to the
    // operator when the cell cannot (no playing stream, a mode its preview refuses).
    static int ApplyScreenMode(QRealMonitorWnd& wnd, int nWnd, int nMode);
    // Cell nWnd's fisheye picture corrected for mount nMount (1 ceiling, 2 wall, 3 ground): the correction is
    // started first when it does not run yet (the stream's lens description is enough), the cell's show mode
    // kept (the default layout before any), and the choice kept in the channel's fisheye parameters. 0, or
    // -1 with a notice to the operator.
    static int ApplyFishMount(QRealMonitorWnd& wnd, int nWnd, int nMount);
};

} // namespace Lvw
