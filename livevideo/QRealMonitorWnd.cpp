#include "livevideo/QRealMonitorWnd.h"

#include <QGridLayout>
#include <QLabel>

#include "velmo/tagSplitInfo.h"

namespace Lvw {

namespace {
const int kAllowedSplits[] = {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64};
}

QRealMonitorWnd::QRealMonitorWnd(QWidget* pParent, int nUseType)
    : QWidget(pParent), m_nUseType(nUseType)
{
    setObjectName("QRealMonitorWnd");
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setSpacing(1);
}

QRealMonitorWnd::~QRealMonitorWnd() = default;

void QRealMonitorWnd::SetUseType(int nUseType)
{
    m_nUseType = nUseType;
}

int QRealMonitorWnd::Init(int nWndCount)
{
    if (nWndCount < 0 || nWndCount > kMaxWnd)
        return -1;
    for (int i = m_vecCell.size(); i < nWndCount; ++i) {
        Cell cell;
        cell.pLabel = new QLabel(this);
        cell.pLabel->setAlignment(Qt::AlignCenter);
        cell.pLabel->setObjectName(QString("m_cell%1").arg(i));
        cell.pLabel->setStyleSheet("background-color:#101214;color:#d0d4da;border:1px solid #2a2e35;");
        cell.pLabel->setMinimumSize(32, 24);
        m_vecCell.append(cell);
    }
    m_nShownCells = 1;
    RelayoutCells();
    return 0;
}

int QRealMonitorWnd::InitLogic(Orvex::CInterfaceSetManager* pManager)
{
    m_pInterfaceSetManager = pManager;
    return 0;
}

int QRealMonitorWnd::Uninit()
{
    CloseAllVideo(0);
    return 0;
}

int QRealMonitorWnd::SetSplit(int nSplit)
{
    if (std::find(std::begin(kAllowedSplits), std::end(kAllowedSplits), nSplit) == std::end(kAllowedSplits))
        return -1;
    // Cells beyond the created records cannot be shown.
    if (nSplit > m_vecCell.size())
        Init(nSplit);
    m_nShownCells = nSplit;
    RelayoutCells();
    return 0;
}

int QRealMonitorWnd::SetSplitInfo(const Velmo::tagSplitInfo* pInfo)
{
    if (!pInfo)
        return -1;
    const int nCells = qBound(1, pInfo->GetCellCount(), kMaxWnd);
    if (nCells > m_vecCell.size())
        Init(nCells);
    m_nShownCells = nCells;
    RelayoutCells();
    return 0;
}

void QRealMonitorWnd::SetModuleName(const QString& strModuleName)
{
    m_strModuleName = strModuleName;
}

int QRealMonitorWnd::OpenVideo(QString strChannelId, int /*iStreamType*/, int /*nParam*/, int nWnd, bool /*bFlagA*/,
                               bool /*bAudio*/, QString /*strDisplayCode*/, bool /*bRoute*/, QString /*strRoute1*/,
                               QString /*strRoute2*/, QString /*strRoute3*/, bool /*bVideoFlag*/)
{
    if (!IsValidWnd(nWnd))
        return -4;
    if (!m_vecCell[nWnd].strChannelId.isEmpty())
        CloseVideoByWId(nWnd, 0);
    m_vecCell[nWnd].strChannelId = strChannelId;
    m_vecCell[nWnd].strText = strChannelId;
    RefreshCell(nWnd);
    emit sgnUpdatePreviewCount(strChannelId, true);
    return 0;
}

int QRealMonitorWnd::CloseVideoByWId(int nWnd, int /*nReason*/)
{
    if (!IsValidWnd(nWnd))
        return -4;
    const QString strChannelId = m_vecCell[nWnd].strChannelId;
    if (strChannelId.isEmpty())
        return 0;
    m_vecCell[nWnd].strChannelId.clear();
    m_vecCell[nWnd].strText.clear();
    RefreshCell(nWnd);
    emit sgnUpdatePreviewCount(strChannelId, false);
    return 0;
}

int QRealMonitorWnd::CloseAllVideo(int nReason)
{
    for (int i = 0; i < m_vecCell.size(); ++i)
        CloseVideoByWId(i, nReason);
    return 0;
}

void QRealMonitorWnd::ShowWndText(int nWnd, const QString& strText)
{
    if (!IsValidWnd(nWnd))
        return;
    m_vecCell[nWnd].strText = strText;
    RefreshCell(nWnd);
}

int QRealMonitorWnd::SetWndBackground(int nWnd, bool /*bDefault*/)
{
    if (!IsValidWnd(nWnd))
        return -1;
    RefreshCell(nWnd);
    return 0;
}

void QRealMonitorWnd::SetCmsConnected(bool bConnected)
{
    m_bCmsConnected = bConnected;
}

QString QRealMonitorWnd::GetWndChannelId(int nWnd) const
{
    return IsValidWnd(nWnd) ? m_vecCell[nWnd].strChannelId : QString();
}

QString QRealMonitorWnd::GetWndText(int nWnd) const
{
    return IsValidWnd(nWnd) ? m_vecCell[nWnd].strText : QString();
}

void QRealMonitorWnd::RelayoutCells()
{
    int nCols = 1;
    while (nCols * nCols < m_nShownCells)
        ++nCols;
    for (int i = 0; i < m_vecCell.size(); ++i) {
        QLabel* pLabel = m_vecCell[i].pLabel;
        m_pGrid->removeWidget(pLabel);
        const bool bShown = i < m_nShownCells;
        pLabel->setVisible(bShown);
        if (bShown)
            m_pGrid->addWidget(pLabel, i / nCols, i % nCols);
    }
}

void QRealMonitorWnd::RefreshCell(int nWnd)
{
    m_vecCell[nWnd].pLabel->setText(m_vecCell[nWnd].strText);
}

} // namespace Lvw
