/*
 * Carries a preview tour's steps out to the live window's cells: each slot first drops steps
 * arriving while the window reports no running tour, then opens, closes or replaces cell streams
 * through the window. An opening step that names a view may first enlarge the grid so its highest
 * cell exists; every open goes through OpenInCell, which skips a cell already playing the same
 * channel and stream type.
 */
#include "livevideo/CTourCellFiller.h"

#include "livevideo/QRealMonitorWnd.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

namespace {
// Grid sizes FitDivision may choose, smallest first; it takes the first one above the highest cell
// index.
const int kDivisions[] = {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64};
} // namespace

CTourCellFiller::CTourCellFiller(QRealMonitorWnd* pWnd, const QString& strModuleName, QObject* pParent)
    : QObject(pParent)
    , m_pWnd(pWnd)
    , m_strModuleName(strModuleName)
{
    connect(pWnd, SIGNAL(sgnTourOpenWnd(std::map<int, Lvw::WndChannel_Info_t>, QString)), this,
            SLOT(OnTourOpenWnd(std::map<int, Lvw::WndChannel_Info_t>, QString)));
    connect(pWnd, SIGNAL(sgnTourCloseVecWnd(std::vector<int>, QString, bool)), this,
            SLOT(OnTourCloseVecWnd(std::vector<int>, QString, bool)));
    connect(pWnd, SIGNAL(sgnTourChangeWnd(Lvw::Change_WndInfo_t, QString)), this,
            SLOT(OnTourChangeWnd(Lvw::Change_WndInfo_t, QString)));
}

void CTourCellFiller::OnTourOpenWnd(std::map<int, WndChannel_Info_t> WndChannelInfo, QString strCodeView)
{
    // A step still queued when its tour was stopped changes nothing.
    if (WndChannelInfo.empty() || !m_pWnd->IsTourRunning())
        return;
    if (!strCodeView.isEmpty()) {
        // The map is ordered by cell index, so its last key is the step's highest cell.
        FitDivision(WndChannelInfo.rbegin()->first);
        m_pWnd->SetViewOpened(true);
    }
    for (const auto& cell : WndChannelInfo)
        OpenInCell(cell.second.strChannelId, cell.second.nStreamType, cell.first);
}

void CTourCellFiller::OnTourCloseVecWnd(std::vector<int> vecWnd, QString /*strCodeView*/, bool /*bWakeup*/)
{
    if (!m_pWnd->IsTourRunning())
        return;
    for (int nWnd : vecWnd)
        m_pWnd->CloseVideoByWId(nWnd, 0);
}

void CTourCellFiller::OnTourChangeWnd(Change_WndInfo_t ChangeWndInfo, QString /*strCodeView*/)
{
    if (!m_pWnd->IsTourRunning())
        return;
    OpenInCell(QString::fromStdString(ChangeWndInfo.strNewChannelId), ChangeWndInfo.nStreamType, ChangeWndInfo.nWnd);
}

void CTourCellFiller::OpenInCell(const QString& strChannelId, int nStreamType, int nWnd)
{
    const WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(nWnd);
    if (pInfo == nullptr || strChannelId.isEmpty())
        return;
    // A page that repeats a cell's channel leaves its stream running.
    if (pInfo->pPreview != nullptr && pInfo->strChannelId == strChannelId && pInfo->nStreamType == nStreamType)
        return;
    m_pWnd->SetModuleName(m_strModuleName);
    m_pWnd->OpenVideo(strChannelId, nStreamType, 0, nWnd, true, false, QString(), false, QString(), QString(),
                      QString(), false);
}

void CTourCellFiller::FitDivision(int nHighestWnd)
{
    // An index below the division already fits; otherwise the first listed division above it is
    // set: division 4 and cell 8 give 9, and from 64 up nothing is set.
    if (nHighestWnd < m_pWnd->GetDivision())
        return;
    for (int nDivision : kDivisions) {
        if (nDivision > nHighestWnd) {
            m_pWnd->SetSplit(nDivision);
            return;
        }
    }
}

} // namespace Lvw
