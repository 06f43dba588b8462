#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

class QMenu;
class QWidget;

namespace PyrandelClient {

// One choice in a live cell's right-click menu, made as the operator makes it: a right click on the cell, then
// the holders of the path opened one after the other and the last entry clicked ("Screen Mode>1+3 Mode"). A
// last part naming a button of a popup form ("Spilt trace>btn1_6Ex") clicks that button. The menu runs its own
// loop, so the steps run from a timer; the chooser deletes itself when the choice is made or given up (a part
// that does not come up within a few seconds is reported on stderr). GUI thread only.
class CDemoMenuChooser : public QObject
{
    Q_OBJECT
public:
    // Starts the right click on pCell; returns at once.
    static void Start(QWidget* pCell, const QString& strPath);

private:
    CDemoMenuChooser(QWidget* pCell, const QString& strPath);
    void OnTick();
    // The next part of the path in pMenu: false while it is not there yet.
    bool Step(QMenu* pMenu);
    void Finish(const char* szProblem);

    QPointer<QWidget> m_pCell;
    QString m_strPath;
    QStringList m_listPart;
    QPointer<QMenu> m_pOpen; // the menu whose part comes next
    int m_nTicks = 0;
    bool m_bDone = false;
};

} // namespace PyrandelClient
