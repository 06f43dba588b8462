/*
 * Stacks short-lived notice widgets at the bottom-right corner of a host window, or of the primary
 * screen when there is none. An add from another thread is re-posted to this object's thread. Each
 * notice is created, the oldest ones are expired down to m_nMaxVisible, the stack is laid out
 * again and the notice's timer starts. A notice's expiry removes it and relays the stack, and
 * resizing the host relays it too. One process-wide instance is made on the first Instance() call,
 * moved to the application's thread and deleted by a post routine.
 */
#include "rurav/KvMessageNotify.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThread>

#include "kvl/DPrintLog.h"
#include "rurav/KvNoticeWidget.h"

namespace RuRAV {

namespace {
constexpr int kMargin = 12;
constexpr int kSpacing = 8;
} // namespace

KvMessageNotify::KvMessageNotify() = default;

KvMessageNotify::~KvMessageNotify()
{
    // QPointer gives null for notices already deleted, and deleting null does nothing.
    for (const QPointer<QWidget>& pNotice : qAsConst(m_listNotice))
        delete pNotice.data();
    m_listNotice.clear();
}

void KvMessageNotify::SetHostWindow(QWidget* pWindow)
{
    // Moves the resize filter from the old host to the new one.
    if (m_pHostWindow == pWindow)
        return;
    if (m_pHostWindow)
        m_pHostWindow->removeEventFilter(this);
    m_pHostWindow = pWindow;
    if (m_pHostWindow)
        m_pHostWindow->installEventFilter(this); // a resized host moves the stack with its corner
}

QWidget* KvMessageNotify::GetHostWindow() const
{
    return m_pHostWindow;
}

void KvMessageNotify::SetDisplayMilliseconds(int nMs)
{
    // Clamped to at least 1 ms, so 0 or a negative value becomes 1.
    m_nDisplayMs = qMax(1, nMs);
}

int KvMessageNotify::GetDisplayMilliseconds() const
{
    return m_nDisplayMs;
}

void KvMessageNotify::SetMaxVisible(int nCount)
{
    // At least one notice always stays visible.
    m_nMaxVisible = qMax(1, nCount);
}

int KvMessageNotify::GetMaxVisible() const
{
    return m_nMaxVisible;
}

void KvMessageNotify::AddTextNotification(const QString& strText)
{
    AddNotice(strText, QString(), QStringLiteral("text"));
}

void KvMessageNotify::AddPictureNotification(const QString& strText, const QString& strPicturePath)
{
    AddNotice(strText, strPicturePath, QStringLiteral("picture"));
}

void KvMessageNotify::AddRecordNotification(const QString& strText, const QString& strRecordPath)
{
    AddNotice(strText, strRecordPath, QStringLiteral("record"));
}

void KvMessageNotify::AddNotice(const QString& strText, const QString& strPath, const QString& strKind)
{
    // This object's thread is the application's once Instance has moved it there.
    if (QThread::currentThread() != thread()) {
        // Widgets belong to the GUI thread; the caller never waits for the hand-over.
        QMetaObject::invokeMethod(
            this, [this, strText, strPath, strKind]() { AddNotice(strText, strPath, strKind); }, Qt::QueuedConnection);
        return;
    }
    // Only a QApplication can hold widgets; under a plain core application the notice is logged
    // and dropped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        kvl::DPrintLog::instance()->Log("KvMessageNotify", __LINE__, "RuRAV::KvMessageNotify::AddNotice", "", 4,
                                        "no widget application, notice not shown: %s", strText.toUtf8().constData());
        return;
    }

    // Without a host the parent is null, and the notice is a top-level window.
    auto* pNotice = new KvNoticeWidget(strText, strPath, strKind, m_pHostWindow.data());
    connect(pNotice, &KvNoticeWidget::SignalExpired, this, &KvMessageNotify::OnNoticeExpired);
    m_listNotice.append(pNotice);
    // With a maximum of 3, a fourth notice makes the list 4 long, so the oldest is expired and
    // taken off, leaving 3.
    while (m_listNotice.size() > m_nMaxVisible)
        DropOldest();
    Relayout();
    pNotice->Start(m_nDisplayMs);
    emit SignalNotificationAdded(strText);
}

void KvMessageNotify::DropOldest()
{
    // Taken off the list first, so it stops counting and taking a place whether or not its expiry
    // ends at once.
    QPointer<QWidget> pOldest = m_listNotice.takeFirst();
    if (auto* pNotice = qobject_cast<KvNoticeWidget*>(pOldest.data()))
        pNotice->Expire();
}

void KvMessageNotify::OnNoticeExpired(QWidget* pNotice)
{
    // removeAll does nothing for a notice DropOldest already took off.
    m_listNotice.removeAll(pNotice);
    Relayout();
}

QStringList KvMessageNotify::GetVisibleTexts() const
{
    QStringList listText;
    for (QWidget* pWidget : GetVisibleNotices())
        listText.append(static_cast<KvNoticeWidget*>(pWidget)->GetText());
    return listText;
}

QList<QWidget*> KvMessageNotify::GetVisibleNotices() const
{
    QList<QWidget*> listNotice;
    for (const QPointer<QWidget>& pWidget : m_listNotice) {
        auto* pNotice = qobject_cast<KvNoticeWidget*>(pWidget.data());
        // Deleted and expired notices are skipped.
        if (pNotice && !pNotice->IsExpired())
            listNotice.append(pNotice);
    }
    return listNotice;
}

bool KvMessageNotify::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pHostWindow && pEvent->type() == QEvent::Resize)
        Relayout();
    return QObject::eventFilter(pWatched, pEvent);
}

void KvMessageNotify::Relayout()
{
    // Drops entries whose widgets were deleted before they are placed.
    m_listNotice.removeAll(QPointer<QWidget>());

    QRect rcArea;
    if (m_pHostWindow) {
        // The host's own rectangle matches notices that are its children; without a host the
        // screen's area fits top-level notices.
        rcArea = m_pHostWindow->rect();
    } else if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        rcArea = pScreen->availableGeometry();
    } else {
        return;
    }

    // Newest at the bottom; older notices move up.
    int nBottom = rcArea.bottom() - kMargin;
    // Newest first, bottom up; with area right 799 and bottom 599 and 200x40 notices, the newest
    // goes to (588,548) and the next to (588,500). The +1 makes up for QRect's inclusive right and
    // bottom.
    for (int i = m_listNotice.size() - 1; i >= 0; --i) {
        QWidget* pNotice = m_listNotice.at(i);
        const QSize size = pNotice->size();
        pNotice->move(rcArea.right() - kMargin - size.width() + 1, nBottom - size.height() + 1);
        nBottom -= size.height() + kSpacing;
    }
}

} // namespace RuRAV

namespace {
RuRAV::KvMessageNotify* g_pMessageNotify = nullptr;
// Guards creating and deleting the shared instance.
QMutex g_mutexMessageNotify;

// Runs at the start of ~QApplication, while widgets can still be deleted.
void DestroyMessageNotify()
{
    QMutexLocker locker(&g_mutexMessageNotify);
    delete g_pMessageNotify;
    // Cleared so that a later Instance() call makes a new one.
    g_pMessageNotify = nullptr;
}
} // namespace

template <>
RuRAV::KvMessageNotify& RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance()
{
    QMutexLocker locker(&g_mutexMessageNotify);
    if (!g_pMessageNotify) {
        g_pMessageNotify = new RuRAV::KvMessageNotify;
        // Without an application the instance stays on the calling thread and no post routine
        // deletes it.
        if (QCoreApplication* pApp = QCoreApplication::instance()) {
            g_pMessageNotify->moveToThread(pApp->thread());
            qAddPostRoutine(&DestroyMessageNotify);
        }
    }
    return *g_pMessageNotify;
}
