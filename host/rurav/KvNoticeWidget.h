#pragma once
#include <QFrame>
#include <QTimer>

class QLabel;

namespace RuRAV {

// One notice of the notification area. It shows itself without taking the focus, expires after its display
// time or on a click, then fades out and deletes itself. As a child of a host window it is part of that
// window (and of its screenshots); without a host it is a frameless tool-tip window, which no platform activates.
class KvNoticeWidget : public QFrame
{
    Q_OBJECT
public:
    KvNoticeWidget(const QString& strText, const QString& strPath, const QString& strKind, QWidget* pHost);
    ~KvNoticeWidget() override;

    QString GetText() const;
    QString GetKind() const;
    bool IsExpired() const;

    // Shows the notice and arms its display timer.
    void Start(int nDisplayMs);
    // Leaves the stack now: SignalExpired once, then a short fade and deletion.
    void Expire();

signals:
    void SignalExpired(QWidget* pNotice);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void BuildContent(const QString& strPath);
    void FadeOut();

    QString m_strText;
    QString m_strKind;
    QTimer m_timerDisplay;
    bool m_bExpired = false;
};

} // namespace RuRAV
