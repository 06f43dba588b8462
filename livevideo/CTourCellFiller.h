#pragma once
#include <map>
#include <vector>

#include <QObject>
#include <QString>

#include "livevideo/WndChannelInfo.h"
#include "lumora/PreviewTourTypes.h"

namespace Lvw {

class QRealMonitorWnd;

// The page's way to act on the live window's preview tour steps so that the cells really change: opens the channels of
// a step in their cells (a cell that already shows the channel in the stream type keeps it), closes the cells a step
// leaves empty, and changes a cell's channel. A view's cells that lie beyond the grid's division make the grid show
// enough cells. Steps that arrive after the tour stopped are dropped. Connected to the window's sgnTour signals, which
// arrive queued from the tour's thread; GUI thread only.
class CTourCellFiller : public QObject
{
    Q_OBJECT
public:
    // strModuleName: the module the window's stream requests name.
    CTourCellFiller(QRealMonitorWnd* pWnd, const QString& strModuleName, QObject* pParent = nullptr);

public slots:
    // Types spelt in full: string-based connections match them by name.
    void OnTourOpenWnd(std::map<int, Lvw::WndChannel_Info_t> WndChannelInfo, QString strCodeView);
    void OnTourCloseVecWnd(std::vector<int> vecWnd, QString strCodeView, bool bWakeup);
    void OnTourChangeWnd(Lvw::Change_WndInfo_t ChangeWndInfo, QString strCodeView);

private:
    void OpenInCell(const QString& strChannelId, int nStreamType, int nWnd);
    void FitDivision(int nHighestWnd);

    QRealMonitorWnd* m_pWnd;
    QString m_strModuleName;
};

} // namespace Lvw
