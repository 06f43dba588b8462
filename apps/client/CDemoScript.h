#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

namespace PyrandelClient {

// Plays a person's first moves on the page, for unattended demos and screenshots: steps that double-click
// device-tree rows by their text (each once it has appeared), wait ("wait:SECONDS") or save a picture of
// the window ("shot:FILE"), then, optionally, a double-click on the newest alarm tile once one has arrived
// and a tab of the alarm dialog. The clicks go through the widgets' own mouse handling, as
// real clicks do. Gives up on a step after a while and says so on stderr.
class CDemoScript : public QObject
{
    Q_OBJECT
public:
    CDemoScript(QWidget* pPage, const QStringList& listTreeRows, int nAlarmTab, QObject* pParent = nullptr);

    void Start();
    // The alarm dialog when the script opened one and it is still shown, else null.
    QWidget* GetAlarmDialog() const;

private slots:
    void OnTick();

private:
    bool RunStep(const QString& strStep);
    bool OpenTreeRow(const QString& strText);
    bool OpenNewestAlarm();
    static QAbstractItemView* FindTree(QWidget* pPage);
    static void DoubleClick(QWidget* pTarget, const QPoint& pt);

    QPointer<QWidget> m_pPage;
    QStringList m_listTreeRows;
    int m_nAlarmTab = -1;          // -1: do not open an alarm
    int m_nTicks = 0;
    QElapsedTimer m_waitStarted;   // running while a wait step waits
    QPointer<QWidget> m_pAlarmDialog;
};

} // namespace PyrandelClient
