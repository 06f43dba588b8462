#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <QWidget>

namespace Orvex {
class CInterfaceSetManager;
}

namespace Velmo {

class CSmartVideoWnd;

// A ready-made video grid for dialogs and side panes: a cell grid whose cells play channels, live
// (OpenPreview) or from the recordings (OpenPlayback), through the host's players. Unlike a module's own
// play window it keeps its own bookkeeping: which cell plays what, the cell's text ("channel name",
// "no video", "offline"...), opening and closing streams, and the preview counts of the client.
// GUI thread only.
class CPlayerWnd : public QWidget
{
    Q_OBJECT
public:
    // Which cell operations the grid offers (bits of nModeFlags); Mode_All offers every one.
    enum EModeFlag
    {
        Mode_None = 0,
        Mode_ToolBar = 0x1,        // cell toolbars on hover
        Mode_Exchange = 0x2,       // dragging a cell onto another exchanges them
        Mode_DoubleClickMax = 0x4, // a double-click shows the cell alone and back
        Mode_All = -1,
    };
    // Bits of SetPlayerWndDisplayMode.
    enum EDisplayMode
    {
        Display_ChannelName = 0x1,  // the cell's text names the channel it plays
        Display_StateText = 0x2,    // failures and lost streams are written in the cell
        Display_KeepRatio = 0x4,    // pictures keep their width to height ratio
        Display_SelectFrame = 0x10, // the selected cell has a highlighted frame
    };

    // bPreviewOnly: live use only (no playback speed or time bar).
    explicit CPlayerWnd(QWidget* pParent = nullptr, int nModeFlags = Mode_All, bool bPreviewOnly = true);
    ~CPlayerWnd() override;

    // Takes the host's preview manager, group manager and login from the registry. 0, or -1 when the
    // registry is null or offers no preview manager (the grid then shows cells but plays nothing).
    int Init(Orvex::CInterfaceSetManager* pManager);
    // Closes every stream and lets go of the host services; Init may be called again.
    void Uninit();

    // Plays a channel live in cell nWnd (0 .. division-1); a stream already in the cell is closed first.
    // 0 when the request is under way, -1 for a bad cell, an empty channel or no Init.
    int OpenPreview(int nWnd, const std::string& strChannelId, int nStreamType);
    // Plays the channel's recording of [nStartTime, nEndTime] (seconds since 1970) in cell nWnd.
    int OpenPlayback(int nWnd, const std::string& strChannelId, int nStreamType, int64_t nStartTime, int64_t nEndTime);
    int CloseWnd(int nWnd);
    void CloseAllPreview();
    void CloseAllPlayback();

    // An allowed division of the cell grid (1, 4, 9, 16...); -1 for others.
    int SetWndDivision(int nDivision, bool bUpdate);
    int GetWndDivision() const;
    // Selects a shown cell; -1 for a cell outside the division.
    int SetSelectedWndIndex(int nWnd);
    int GetSelectWndIndex() const;
    // EDisplayMode bits; returns 0.
    int SetPlayerWndDisplayMode(int nMode);
    int GetPlayerWndDisplayMode() const;

    // What a cell plays: the channel (empty when closed), whether it is a playback, and the player's
    // VideoState (-1 when closed).
    std::string GetWndChannelId(int nWnd) const;
    bool IsWndPlayback(int nWnd) const;
    int GetWndVideoState(int nWnd) const;
    // Time of the newest picture the cell showed as the platform stamped it (ms since 1970; for a
    // recording the recorded instant), 0 before any picture or for a closed cell.
    unsigned long long GetWndFrameTime(int nWnd) const;
    // Number of cells with an open stream (requested, playing, or stopped and showing why until closed).
    int GetOpenCount() const;
    CSmartVideoWnd* GetSmartVideoWnd() const;

signals:
    // A cell's first picture was shown.
    void sgnFirstFrame(int nWnd);
    // A cell's stream failed or was lost; strText says why (the cell shows it with Display_StateText).
    void sgnStreamFailed(int nWnd, QString strText);

private:
    class CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};

} // namespace Velmo
