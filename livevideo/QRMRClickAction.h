#pragma once
#include <functional>

#include <QPointer>

#include "livevideo/QWndRClickAction.h"

class QAction;

namespace Lvw {

class QRealMonitorWnd;
class QRealMonitorMenu;
class QRealMonitorMenuCmd;
struct WndChannel_Info_t;

// The live window's right-click action: on a right click it builds the cell's menu, shows it at the mouse
// pointer (modal), and hands the chosen entry's identifier to the dispatch, which runs the command on the
// window's selected cell. Owns the command object (its child) and the menu (a child of the window).
// GUI thread only.
class QRMRClickAction : public QWndRClickAction
{
    Q_OBJECT
public:
    // With pMenu given, that menu is used and no command object or menu is made. bAlarmWndEntry and
    // bEmbedded go to the menu made here.
    QRMRClickAction(QRealMonitorWnd* pWnd, QRealMonitorMenu* pMenu = nullptr, bool bAlarmWndEntry = true,
                    bool bEmbedded = false);
    ~QRMRClickAction() override;

    void SetWnd(QRealMonitorWnd* pWnd);
    void SetInterfaceSet(Orvex::CInterfaceSetManager* pManager) override;

    QRealMonitorMenu* GetMenu() const { return m_pMenu; }
    QRealMonitorMenuCmd* GetCmd() const { return m_pCmd; }

    // Runs the command of a chosen entry (nothing for null: the menu was dismissed). The command's result,
    // -1 for nothing run.
    int Dispatch(QAction* pAction, int x, int y);

public slots:
    // -4 without a menu, -1 without a window; else 0 once the menu was built for cell nWnd, shown at the
    // pointer and the choice dispatched.
    int DoAction(int nWnd, int x, int y) override;
    // The fisheye show mode of the selected cell.
    void OnFishShowModelChanged(int model);
    // The split-trace screen mode of the selected cell: the cell enters it (a notice when it cannot).
    void OnSplitTraceModelChanged(int iModel);

private:
    // A change of the selected cell's record, written back (nothing without a window or selected cell).
    void UpdateSelectedRecord(const std::function<void(WndChannel_Info_t&)>& fnChange);

    QPointer<QRealMonitorWnd> m_pWnd;
    QRealMonitorMenuCmd* m_pCmd = nullptr;
    QPointer<QRealMonitorMenu> m_pMenu;
};

} // namespace Lvw
