#pragma once
#include <vector>

#include <QList>
#include <QPointer>

#include "livevideo/CLiveMenuFactsReader.h"
#include "livevideo/CLiveMenuModel.h"
#include "livevideo/CSplitTraceMenuDlg.h"
#include "rurav/KvMenu.h"
#include "velmo/FisheyeTypes.h"

namespace Orvex {
class CInterfaceSetManager;
}

namespace Lvw {

class QRealMonitorWnd;

// The right-click menu of a live cell. BuildMenu reads the cell's facts (CLiveMenuFactsReader), asks the
// rules for the entries (CLiveMenuModel) and renders them: each entry carries its identifier in its action
// data, its object name (the style sheet addresses them), its skin icon and its checked form. Submenus are
// made afresh as children of the menu on every build; the fisheye display popup is made once and kept.
// GUI thread only.
class QRealMonitorMenu : public RuRAV::KvMenu
{
    Q_OBJECT
public:
    // bAlarmWndEntry: the alarm-window entry may be offered; bEmbedded: neither "Locating to Tree" nor
    // "Switch to Playback" is offered.
    QRealMonitorMenu(QWidget* pParent, bool bAlarmWndEntry, bool bEmbedded);
    ~QRealMonitorMenu() override;

    // Takes the group manager and the login manager (through the user manager) from the registry.
    void SetInterfaceSet(Orvex::CInterfaceSetManager* pManager);
    // Rebuilds the menu for cell nWnd of the window: 0, or -1 when the window is missing or the cell's
    // record cannot be copied (the menu keeps what it held).
    int BuildMenu(int nWnd, QRealMonitorWnd* pWnd);
    // Object name "QRealMonitorMenu" and the live window skin's style sheet of that name, when it loads.
    void InitStyle();

    void SetSuperviseCaptureEntry(bool bAllowed) { m_switches.bSuperviseEntry = bAllowed; }
    void SetIllegalEntry(bool bAllowed) { m_switches.bIllegalEntry = bAllowed; }
    void SetPlaybackSwitchEntry(bool bAllowed) { m_switches.bPlaybackSwitchEntry = bAllowed; }
    const CLiveMenuFactsReader::Switches_t& GetSwitches() const { return m_switches; }

    // The facts and entries of the last successful build (for the window's tests and the demo).
    const LiveMenuFacts_t& GetLastFacts() const { return m_lastFacts; }
    const std::vector<LiveMenuEntry_t>& GetLastEntries() const { return m_vecLastEntries; }
    // The kept fisheye display popup (null until a build needed it).
    QMenu* GetFishShowPopup() const { return m_pFishShowPopup; }
    // The kept split-trace mode popup (null until a build needed it).
    CSplitTraceMenuDlg* GetSplitTracePopup() const { return m_pSplitTracePopup; }

    // Renders entries into a menu (any QMenu; submenus become its children).
    static void Render(QMenu* pMenu, const std::vector<LiveMenuEntry_t>& vecEntry, QMenu* pFishShowPopup,
                       QMenu* pSplitTracePopup = nullptr);

signals:
    // The fisheye display popup chose a show mode.
    void sgnModelChanged(int nModel);
    void SignalSplitModelChanged(int iModel);

public slots:
    void OnHideMenu();

private:
    void ClearEntries();
    // The kept display-mode popup, made on first need, set up for the cell's mount and show mode.
    QMenu* FishShowPopup(int nMountMode, int nShowMode);
    void OnFishShowModelChosen(Common::FISH_SHOWMODES_BASE nModel);
    // The kept split-trace popup, made on first need, showing the extended layouts with the cell's mode checked;
    // its choice is the menu's SignalSplitModelChanged.
    QMenu* SplitTracePopup(int nScreenMode);

    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    QPointer<QMenu> m_pFishShowPopup;
    QPointer<CSplitTraceMenuDlg> m_pSplitTracePopup;
    CLiveMenuFactsReader::Switches_t m_switches;
    LiveMenuFacts_t m_lastFacts;
    std::vector<LiveMenuEntry_t> m_vecLastEntries;
};

} // namespace Lvw
