/*
 * Forwards the live window's preset signal to the window's PTZ control, and answers -1 once the
 * window is gone.
 */
#include "livevideo/CPtzPrePointAction.h"

#include "livevideo/CLivePtzControl.h"
#include "livevideo/QRealMonitorWnd.h"

namespace Lvw {

CPtzPrePointAction::CPtzPrePointAction(QRealMonitorWnd* pWnd, QObject* pParent)
    : QObject(pParent)
    , m_pWnd(pWnd)
{
    if (pWnd)
        connect(pWnd, SIGNAL(SignalPosORAddPrepoint(int, int)), this, SLOT(OnPosORAddPrepoint(int, int)));
}

int CPtzPrePointAction::OnPosORAddPrepoint(int nWnd, int nPoint)
{
    // The QPointer turns null when the window is destroyed, so no call goes to a dead window.
    if (!m_pWnd)
        return -1;
    return m_pWnd->GetPtzControl()->GotoOrAddPrePoint(nWnd, nPoint);
}

} // namespace Lvw
