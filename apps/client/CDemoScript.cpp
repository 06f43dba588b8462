#include "CDemoScript.h"

#include <cstdio>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

namespace PyrandelClient {

namespace {

const int kTickMs = 250;
const int kGiveUpTicks = 240;   // a minute

} // namespace

CDemoScript::CDemoScript(QWidget* pPage, const QStringList& listTreeRows, int nAlarmTab, QObject* pParent)
    : QObject(pParent), m_pPage(pPage), m_listTreeRows(listTreeRows), m_nAlarmTab(nAlarmTab)
{
}

void CDemoScript::Start()
{
    if (!m_listTreeRows.isEmpty() || m_nAlarmTab >= 0)
        QTimer::singleShot(kTickMs, this, &CDemoScript::OnTick);
}

QWidget* CDemoScript::GetAlarmDialog() const
{
    return m_pAlarmDialog && m_pAlarmDialog->isVisible() ? m_pAlarmDialog.data() : nullptr;
}

void CDemoScript::OnTick()
{
    if (!m_pPage)
        return;
    // Steps in the order given: the next one only once the previous was done.
    while (!m_listTreeRows.isEmpty() && RunStep(m_listTreeRows.first()))
        m_listTreeRows.removeFirst();
    if (m_listTreeRows.isEmpty() && m_nAlarmTab >= 0 && OpenNewestAlarm())
        m_nAlarmTab = -1;
    if (m_listTreeRows.isEmpty() && m_nAlarmTab < 0)
        return;
    if (m_waitStarted.isValid())
        m_nTicks = 0;   // waiting is not failing
    if (++m_nTicks >= kGiveUpTicks) {
        for (const QString& strRow : m_listTreeRows)
            std::fprintf(stderr, "Demo: no device-tree row '%s' appeared\n", qPrintable(strRow));
        if (m_nAlarmTab >= 0)
            std::fprintf(stderr, "Demo: no alarm arrived to open\n");
        return;
    }
    QTimer::singleShot(kTickMs, this, &CDemoScript::OnTick);
}

bool CDemoScript::RunStep(const QString& strStep)
{
    if (strStep.startsWith(QLatin1String("wait:"))) {
        if (!m_waitStarted.isValid())
            m_waitStarted.start();
        if (m_waitStarted.elapsed() < static_cast<qint64>(strStep.mid(5).toDouble() * 1000))
            return false;
        m_waitStarted.invalidate();
        return true;
    }
    if (strStep.startsWith(QLatin1String("shot:"))) {
        const QString strPath = strStep.mid(5);
        if (m_pPage->window()->grab().save(strPath))
            std::printf("Demo: screenshot saved to %s\n", qPrintable(strPath));
        else
            std::fprintf(stderr, "Demo: cannot save a screenshot to %s\n", qPrintable(strPath));
        std::fflush(stdout);
        return true;
    }
    return OpenTreeRow(strStep);
}

QAbstractItemView* CDemoScript::FindTree(QWidget* pPage)
{
    for (QAbstractItemView* pView : pPage->findChildren<QAbstractItemView*>()) {
        if (pView->isVisible() && pView->model() && pView->model()->rowCount() > 0)
            return pView;
    }
    return nullptr;
}

bool CDemoScript::OpenTreeRow(const QString& strText)
{
    QAbstractItemView* pTree = FindTree(m_pPage);
    if (!pTree)
        return false;
    QAbstractItemModel* pModel = pTree->model();
    const QModelIndexList found = pModel->match(pModel->index(0, 0), Qt::DisplayRole, strText, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    pTree->scrollTo(found.first());
    const QRect rcItem = pTree->visualRect(found.first());
    if (!rcItem.isValid())
        return false;
    DoubleClick(pTree->viewport(), rcItem.center());
    std::printf("Demo: opened '%s' from the device tree\n", qPrintable(strText));
    std::fflush(stdout);
    return true;
}

bool CDemoScript::OpenNewestAlarm()
{
    // The strip shows the newest alarm's tiles at the left of its row.
    QWidget* pStrip = m_pPage->findChild<QWidget*>(QStringLiteral("m_wgExceptionPic"));
    if (!pStrip)
        return false;
    QLabel* pNewest = nullptr;
    int nLeft = 0;
    for (QLabel* pLabel : pStrip->findChildren<QLabel*>()) {
        const QPixmap* pPixmap = pLabel->pixmap();
        // The form's own labels (the placeholder) have names; the tiles do not.
        if (!pLabel->isVisible() || !pPixmap || pPixmap->isNull() || !pLabel->objectName().isEmpty())
            continue;
        const int nX = pLabel->mapTo(pStrip, QPoint(0, 0)).x();
        if (!pNewest || nX < nLeft) {
            pNewest = pLabel;
            nLeft = nX;
        }
    }
    if (!pNewest)
        return false;
    DoubleClick(pNewest, pNewest->rect().center());
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        auto* pDialog = qobject_cast<QDialog*>(pTop);
        if (!pDialog || !pDialog->isVisible())
            continue;
        if (auto* pTabs = pDialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))) {
            pTabs->setCurrentIndex(m_nAlarmTab);
            m_pAlarmDialog = pDialog;
            std::printf("Demo: opened the newest alarm, tab %d\n", m_nAlarmTab);
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}

void CDemoScript::DoubleClick(QWidget* pTarget, const QPoint& pt)
{
    const QPoint ptGlobal = pTarget->mapToGlobal(pt);
    const auto Send = [&](QEvent::Type eType, Qt::MouseButtons buttons) {
        QMouseEvent event(eType, pt, ptGlobal, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
    };
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::NoButton);
}

} // namespace PyrandelClient
