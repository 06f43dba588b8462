#pragma once

namespace Lvw {

class QRealMonitorMenuCmd;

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
};

} // namespace Lvw
