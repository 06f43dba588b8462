#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "rurav/KvSingleton.h"

namespace RuRAV {

// The client's notification area: transient notices stacked in the bottom-right corner of the host window,
// newest at the bottom. Adding a notice never blocks, never opens a modal window and never takes the focus;
// each notice fades out by itself after the display time (a click closes it at once), and at most
// GetMaxVisible() stay on screen (the oldest leave first). The object lives on the GUI thread; a notice added
// from another thread is handed over to it (queued).
class KvMessageNotify : public QObject
{
    Q_OBJECT
public:
    KvMessageNotify();
    ~KvMessageNotify() override;

    // The window whose corner the notices stack in; without one they float at the screen's corner.
    void SetHostWindow(QWidget* pWindow);
    QWidget* GetHostWindow() const;
    void SetDisplayMilliseconds(int nMs);
    int GetDisplayMilliseconds() const;
    void SetMaxVisible(int nCount);
    int GetMaxVisible() const;

    void AddTextNotification(const QString& strText);
    void AddPictureNotification(const QString& strText, const QString& strPicturePath);
    void AddRecordNotification(const QString& strText, const QString& strRecordPath);

    // Texts of the notices currently shown (not yet expired), newest last (for the client's own checks and
    // tests).
    QStringList GetVisibleTexts() const;
    // The notice widgets currently shown, newest last.
    QList<QWidget*> GetVisibleNotices() const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

signals:
    void SignalNotificationAdded(const QString& strText);

private:
    void AddNotice(const QString& strText, const QString& strPath, const QString& strKind);
    void Relayout();
    void OnNoticeExpired(QWidget* pNotice);
    void DropOldest();

    QPointer<QWidget> m_pHostWindow;
    QList<QPointer<QWidget>> m_listNotice;
    int m_nDisplayMs = 5000;
    int m_nMaxVisible = 5;
};

} // namespace RuRAV

template <>
RuRAV::KvMessageNotify& RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
