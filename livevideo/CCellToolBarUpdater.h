#pragma once
#include <functional>

#include <QString>

namespace Velmo {
class CSmartVideoWnd;
}

namespace Lvw {

class CRealMonitorWndToolBar;
struct WndChannel_Info_t;

// Brings a live cell's toolbar up to date with its cell: which buttons are shown, enabled and checked for
// an idle, requesting, playing, alarm-marked or playing-back cell, the alarm colour, and the stream title
// shortened to the bar. The live window calls Update whenever the grid refreshes a cell's toolbar.
// GUI thread only. Holds no pointers of its own beyond the grid given at construction.
class CCellToolBarUpdater
{
public:
    // The window's switches the toolbar follows.
    struct Switches_t
    {
        bool bQuickPlayback = true;      // button 8 offered
        bool bHideQuickPlayback = false; // button 8 hidden whatever else
        bool bOperEnabled = true;        // the platform connection is up
        bool bPicSearch = false;         // workdesk clients: button 1
        bool bWorkdeskUpload = false;    // workdesk clients: button 4
        bool bViewOperation = false;     // workdesk clients: button 16
    };
    // What the update asks of the rest of the window.
    struct Sources_t
    {
        // The client type (3 and 4 are workdesk clients).
        int nClientType = 0;
        // The talk service's run state: 0 when no talk runs anywhere.
        std::function<int()> fnTalkRunStatus;
        // Whether the operator may search pictures (sub-service and menu right); other client types.
        std::function<bool()> fnPicSearchRight;
        // Whether the cell's instant playback is running, and whether it records.
        std::function<bool(int nWnd)> fnPlaybackRunning;
        std::function<bool(int nWnd)> fnPlaybackRecording;
    };

    explicit CCellToolBarUpdater(Velmo::CSmartVideoWnd* pGrid)
        : m_pGrid(pGrid)
    {
    }

    // pInfo is the cell's record (null: only the title is cleared).
    void Update(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t* pInfo, const Switches_t& switches,
                const Sources_t& sources) const;

    // The stream title of the record's preview ("" without a preview or a readable stream).
    static QString StreamTitle(const WndChannel_Info_t& info);

private:
    void UpdateIdleOrPlaying(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, const Switches_t& switches,
                             const Sources_t& sources) const;
    void UpdateAlarmConfirm(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, const Switches_t& switches,
                            const Sources_t& sources) const;
    void UpdatePlayingBack(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, const Sources_t& sources) const;
    void ShowOnlyClose(CRealMonitorWndToolBar* pBar) const;
    void UpdateQuickPlay(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, const Switches_t& switches,
                         bool bAlwaysVisible) const;
    void UpdateTalk(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, const Switches_t& switches) const;
    void SetTitle(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, bool bWithToolTip) const;
    void MakeVisible(int nWnd) const;
    static bool IsPlaying(const WndChannel_Info_t& info);

    Velmo::CSmartVideoWnd* m_pGrid;
};

} // namespace Lvw
