#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QRect;
class QWidget;
namespace Velmo {
class CSmartVideoWnd;
}

namespace PyrandelClient {

// Plays a person's moves on the page, for unattended demos and screenshots. Steps run in order, each once
// the previous one is done:
//   TEXT          double-click the device-tree row shown as TEXT (once it has appeared)
//   wait:SECONDS  pause
//   alarm:TAB     double-click the newest alarm tile (once one has arrived) unless its dialog is already
//                 shown, and show tab TAB of the dialog (0 snapshots, 1 recordings, 2 live video)
//   shot:FILE     save a picture of the window to FILE, and of a shown alarm dialog to FILE-dialog.png
//   ptz:CELL:BUTTON:SECONDS  point at live cell CELL until the PTZ buttons show over it, then hold the
//                 button named BUTTON (BTN_UP, BTN_RIGHT, ...) pressed for SECONDS
//   dblcell:N     double-click cell N of the live video grid (once the grid shows it)
//   toolbar:CELL:BUTTON  point at live cell CELL until its toolbar shows, then click the toolbar button
//                 named BUTTON (BTN_VOICE, BTN_TALK, BTN_PIC snapshot, BTN_RECORD local recording, ...)
//   size:WxH      resize the window to W x H pixels
//   menu:N:FILE   right-click cell N, save a picture of the window with the cell's menu open over it to FILE,
//                 and close the menu without a choice
//   zoom:N:STEPS  turn the mouse wheel STEPS notches over the middle of cell N (digital zoom; forward for a
//                 positive count, backward for a negative one)
//   choose:CELL:PATH  right-click cell CELL and choose PATH in its menu with the mouse ("Screen Mode>1+3 Mode";
//                 a last part naming a popup's button clicks it: "Spilt trace>btn1_6Ex")
//   split:CELL:MODE  click live cell CELL and choose split-trace mode MODE for it, as the mode popup does
//   cell:CELL:COMMAND  point at live cell CELL until its toolbar shows, then give the live window the
//                 cell command COMMAND: snapshot, record (starts or stops a local recording) or sound (turns the
//                 cell's sound on or off)
//   saveview      press the page's save-view keys (Ctrl+S)
//   viewdlg:NAME:FOLDER:FILE  once the save-view dialog shows with the folder FOLDER in its list, enter NAME,
//                 choose FOLDER, save a picture of the dialog to FILE and press OK; the platform's answer is
//                 printed when it comes
// The clicks go through the widgets' own mouse handling, as real clicks do. A step that cannot be done
// within a minute ends the script with a line on stderr.
class CDemoScript : public QObject
{
    Q_OBJECT
public:
    CDemoScript(QWidget* pPage, const QStringList& listSteps, QObject* pParent = nullptr);

    void Start();
    // The alarm dialog when the script opened one and it is still shown, else null.
    QWidget* GetAlarmDialog() const;
    // Saves the dialog beside strWindowShot: FILE.png gives FILE-dialog.png. Nothing without a dialog.
    static void SaveDialogShot(QWidget* pDialog, const QString& strWindowShot);

private slots:
    void OnTick();
    void OnViewSaved(int nResult, QString strName);

private:
    bool RunStep(const QString& strStep);
    bool Wait(double dSeconds);
    void Shoot(const QString& strPath);
    bool OpenTreeRow(const QString& strText);
    bool ShowAlarmTab(int nTab);
    bool HoldPtzButton(int nWnd, const QString& strButton, double dSeconds);
    bool DoubleClickCell(int nWnd);
    bool ClickToolBarButton(int nWnd, const QString& strButton);
    bool ResizeWindow(const QString& strSize);
    // The cell menu and the wheel over a cell.
    bool ShowCellMenu(int nWnd, const QString& strShot);
    // An entry of the cell's menu chosen with the mouse ("Holder>Entry", CDemoMenuChooser).
    bool ChooseInCellMenu(int nWnd, const QString& strPath);
    bool WheelCell(int nWnd, int nSteps);
    QWidget* FindCell(int nWnd) const;
    // Split trace
    bool SplitTraceCell(int nWnd, int nMode);
    // A cell command of the live window, once the cell's toolbar shows.
    bool CellCommand(int nWnd, const QString& strCommand);
    // Saving the live window as a view.
    bool PressSaveViewKeys();
    bool AnswerSaveViewDialog(const QString& strName, const QString& strFolder, const QString& strShot);
    QWidget* FindAlarmDialog() const;
    // The grid when it shows cell nWnd (its rectangle in rcWnd), else null.
    Velmo::CSmartVideoWnd* GridShowingCell(int nWnd, QRect& rcWnd) const;
    // The pointer rests on the cell: the live window shows the cell's toolbar and PTZ buttons.
    static void RestPointerOn(QWidget* pGrid, const QRect& rcWnd);
    // The module's live window, or null.
    QObject* FindLiveWindow() const;
    static QAbstractItemView* FindTree(QWidget* pPage);
    static void DoubleClick(QWidget* pTarget, const QPoint& pt);

    QPointer<QWidget> m_pPage;
    QStringList m_listSteps;
    int m_nTicks = 0;
    QElapsedTimer m_waitStarted; // running while a wait step waits
    QPointer<QWidget> m_pAlarmDialog;
    QPointer<QWidget> m_pHeldButton; // the PTZ button a ptz step holds down
    QElapsedTimer m_heldStarted;
};

} // namespace PyrandelClient
