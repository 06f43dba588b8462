#include "livevideo/QRMRClickAction.h"

#include <QAction>
#include <QCursor>

#include "kvl/DPrintLog.h"
#include "livevideo/CLiveMenuDispatch.h"
#include "livevideo/QRealMonitorMenu.h"
#include "livevideo/QRealMonitorMenuCmd.h"
#include "livevideo/QRealMonitorWnd.h"

namespace Lvw {

QRMRClickAction::QRMRClickAction(QRealMonitorWnd* pWnd, QRealMonitorMenu* pMenu, bool bAlarmWndEntry, bool bEmbedded)
    : QWndRClickAction(pWnd)
    , m_pWnd(pWnd)
    , m_pMenu(pMenu)
{
    if (m_pMenu == nullptr) {
        m_pCmd = new QRealMonitorMenuCmd(this);
        m_pCmd->SetWnd(pWnd);
        m_pMenu = new QRealMonitorMenu(pWnd, bAlarmWndEntry, bEmbedded);
    }
    connect(m_pMenu, SIGNAL(sgnModelChanged(int)), this, SLOT(OnFishShowModelChanged(int)), Qt::UniqueConnection);
    connect(m_pMenu, SIGNAL(SignalSplitModelChanged(int)), this, SLOT(OnSplitTraceModelChanged(int)),
            Qt::UniqueConnection);
}

QRMRClickAction::~QRMRClickAction() = default;

void QRMRClickAction::SetWnd(QRealMonitorWnd* pWnd)
{
    m_pWnd = pWnd;
    if (m_pCmd != nullptr)
        m_pCmd->SetWnd(pWnd);
}

void QRMRClickAction::SetInterfaceSet(Orvex::CInterfaceSetManager* pManager)
{
    if (m_pMenu != nullptr)
        m_pMenu->SetInterfaceSet(pManager);
}

int QRMRClickAction::DoAction(int nWnd, int x, int y)
{
    if (m_pMenu == nullptr)
        return -4;
    if (m_pWnd == nullptr)
        return -1;
    // A record that cannot be copied leaves the menu as it was; it is shown all the same.
    if (m_pMenu->BuildMenu(nWnd, m_pWnd) != 0)
        kvl::DPrintLog::instance()->Log("QRealMonitorMenu", __LINE__, "Lvw::QRMRClickAction::DoAction", "", 6,
                                        "the record of cell %d cannot be read; the menu is not rebuilt", nWnd);
    m_pMenu->InitStyle();
    // The window may go while the menu runs its own event loop.
    QPointer<QRealMonitorWnd> pWnd = m_pWnd;
    QAction* pChosen = m_pMenu->exec(QCursor::pos());
    if (pWnd == nullptr)
        return 0;
    Dispatch(pChosen, x, y);
    return 0;
}

int QRMRClickAction::Dispatch(QAction* pAction, int x, int y)
{
    if (pAction == nullptr)
        return -1;
    bool bOk = false;
    const int nId = pAction->data().toInt(&bOk);
    if (!bOk)
        return -1;
    return CLiveMenuDispatch::Dispatch(m_pCmd, nId, x, y);
}

void QRMRClickAction::OnFishShowModelChanged(int model)
{
    // A new layout is applied to the cell's correction at once; the same one only re-marks the record.
    if (m_pWnd != nullptr && m_pCmd != nullptr) {
        const WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(m_pCmd->SelectedWnd());
        if (pInfo != nullptr && pInfo->nFishMountMode != 0 && pInfo->nFishShowMode != model) {
            m_pWnd->SetFisheyeMode(pInfo->nObjectHandle, pInfo->nFishMountMode, model);
            return;
        }
    }
    UpdateSelectedRecord([model](WndChannel_Info_t& info) { info.nFishShowMode = model; });
}

void QRMRClickAction::OnSplitTraceModelChanged(int iModel)
{
    // The cell enters the mode (its preview, the grid and the frames), not only its record.
    if (m_pWnd == nullptr)
        return;
    const int nWnd = m_pCmd != nullptr ? m_pCmd->SelectedWnd() : m_pWnd->GetSelectedWnd();
    if (nWnd >= 0)
        CLiveMenuDispatch::ApplyScreenMode(*m_pWnd, nWnd, iModel);
}

void QRMRClickAction::UpdateSelectedRecord(const std::function<void(WndChannel_Info_t&)>& fnChange)
{
    if (m_pWnd == nullptr || m_pCmd == nullptr)
        return;
    const int nWnd = m_pCmd->SelectedWnd();
    WndChannel_Info_t info;
    if (nWnd < 0 || m_pWnd->GetWndInfo(&info, nWnd) != 0)
        return;
    fnChange(info);
    m_pWnd->CopyWndInfoOut(nWnd, &info);
}

} // namespace Lvw
