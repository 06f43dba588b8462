#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Lvw {
class QRealMonitorWnd;
}
namespace Velmo {
class TreeWndCtrl;
}

namespace PyrandelUI {

// What the page does for two entries of the live cell's right-click menu: "Locating to Tree" selects the
// cell's channel in the device tree and scrolls it into view; the full-screen entry shows the live video
// over the whole screen (the tree and the alarm strip are put away) and, chosen again, brings the page back.
// And the page's way to the live window's save-view command, which no menu entry offers: Ctrl+S anywhere on
// the page (when pParent is the page widget).
// A child of the page; GUI thread only.
class CPageMenuActions : public QObject
{
    Q_OBJECT
public:
    // The widgets are the page's: put away in full screen (either may be null).
    CPageMenuActions(QObject* pParent, Lvw::QRealMonitorWnd* pWnd, Velmo::TreeWndCtrl* pTree, QWidget* pTreeBox,
                     QWidget* pAlarmStrip);

    // The row of the cell's channel is current, selected and shown; false when the cell shows no channel or
    // the tree has no row for it.
    bool LocateToTree(int nWnd);
    bool IsFullScreen() const { return m_bFullScreen; }

    static constexpr const char* kSaveViewKeys = "Ctrl+S";

public slots:
    void OnLocatingToTree(int nWnd);
    void OnChangeVideoScreen();
    void OnSaveView();

private:
    QPointer<Lvw::QRealMonitorWnd> m_pWnd;
    QPointer<Velmo::TreeWndCtrl> m_pTree;
    QPointer<QWidget> m_pTreeBox;
    QPointer<QWidget> m_pAlarmStrip;
    bool m_bFullScreen = false;
    Qt::WindowStates m_eWindowStateBefore = Qt::WindowNoState;
};

} // namespace PyrandelUI
