#pragma once
#include <QObject>
#include <QPointer>

namespace Lvw {

class QRealMonitorWnd;

// What the page does with the live window's preset choice (SignalPosORAddPrepoint): preset n of the cell
// moves its camera there, 0 keeps the camera's present position as a new preset. Made by the page with
// the window; GUI thread only.
class CPtzPrePointAction : public QObject
{
    Q_OBJECT
public:
    CPtzPrePointAction(QRealMonitorWnd* pWnd, QObject* pParent);

public slots:
    // 0 when the request went to the PTZ service, -1 otherwise.
    int OnPosORAddPrepoint(int nWnd, int nPoint);

private:
    QPointer<QRealMonitorWnd> m_pWnd;
};

} // namespace Lvw
