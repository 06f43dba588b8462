#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include "rurav/KvSingleton.h"

namespace RuRAV {

// The client's notification area: transient notices stacked in a corner of the host window. Adding a
// notice never blocks; each disappears by itself after a few seconds. GUI thread only.
class KvMessageNotify : public QObject
{
    Q_OBJECT
public:
    KvMessageNotify();
    ~KvMessageNotify() override;

    // The window whose corner the notices stack in; without one they float at the screen's corner.
    void SetHostWindow(QWidget* pWindow);
    void SetDisplayMilliseconds(int nMs);

    void AddTextNotification(const QString& strText);
    void AddPictureNotification(const QString& strText, const QString& strPicturePath);
    void AddRecordNotification(const QString& strText, const QString& strRecordPath);

    // Texts of the notices currently shown, newest last (for the client's own checks and tests).
    QStringList GetVisibleTexts() const;

signals:
    void SignalNotificationAdded(const QString& strText);

private:
    void AddNotice(const QString& strText, const QString& strPath, const QString& strKind);
    void Relayout();

    QPointer<QWidget> m_pHostWindow;
    QList<QPointer<QWidget>> m_listNotice;
    int m_nDisplayMs = 5000;
};

} // namespace RuRAV

template <>
RuRAV::KvMessageNotify& RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
