#pragma once

class QWidget;

namespace Velmo {

// The native handle of a cell: its drawing-surface widget (a Velmo::CVideoSurface), which a player paints
// into. Handles are stable for the life of the grid: exchanging two cells moves the surfaces with their
// content, so a handle keeps naming the same picture while its cell index changes.
using NativeWnd = QWidget*;

} // namespace Velmo
