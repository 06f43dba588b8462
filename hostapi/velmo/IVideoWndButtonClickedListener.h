#pragma once

namespace Velmo {

// Receives the clicks on the buttons of a cell toolbar. The grid's toolbars call it on the GUI thread,
// inside the button's own signal, with the index the cell has at the time of the click.
class IVideoWndButtonClickedListener
{
public:
    virtual ~IVideoWndButtonClickedListener() = default;

    // A mapped button of the toolbar of cell nWnd was clicked (or pressed, for buttons that report presses).
    virtual void OnVideoWndButtonClicked(int nWnd, int nBtn) = 0;
    // The close button (id 0) of cell nWnd; reported after OnVideoWndButtonClicked(nWnd, 0).
    virtual void OnVideoWndCloseClicked(int nWnd) = 0;
};

} // namespace Velmo
