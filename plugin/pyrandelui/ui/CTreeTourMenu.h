#pragma once
#include <QObject>
#include <QPoint>
#include <QStringList>

class QMenu;
class QModelIndex;
class QTreeView;

namespace Lvw {
class QRealMonitorWnd;
}

namespace PyrandelUI {

// The device tree's context menu for preview tours: on a device, "Start channel tour" rotates the device's
// channels through the live window's cells; while a tour runs, "Stop tour" ends it. GUI thread only.
class CTreeTourMenu : public QObject
{
    Q_OBJECT
public:
    // The tour's values as the host's tour reads them: seconds each page stays, stream type of the cells.
    static const int kDefaultIntervalSec = 10;
    static const int kDefaultStreamType = 1;

    CTreeTourMenu(QTreeView* pTree, Lvw::QRealMonitorWnd* pWnd, QObject* pParent = nullptr);

    void SetTourValues(int nIntervalSec, int nStreamType);
    // The menu for the item at index (null index: the tree's empty area); the caller owns and shows it.
    // Null when it would offer nothing.
    QMenu* BuildMenu(const QModelIndex& index);
    // The channel codes of the device item at index, in tree order.
    static QStringList DeviceChannels(const QModelIndex& index);

private slots:
    void OnContextMenu(const QPoint& pos);

private:
    QTreeView* m_pTree;
    Lvw::QRealMonitorWnd* m_pWnd;
    int m_nIntervalSec = kDefaultIntervalSec;
    int m_nStreamType = kDefaultStreamType;
};

} // namespace PyrandelUI
