#pragma once
#include <QPointer>

#include "rurav/KvMenu.h"

class QAbstractButton;
namespace Ui {
class CSplitTraceMenuDlg;
}

namespace Lvw {

// The split-trace popup: one checkable button per mode (btnOriginal 0, btn1P_3 1, btn1P_5 2, btn1P_3Ex 4,
// btn1_6Ex 5). Choosing a mode other than the checked one emits SignalSplitModelChanged(mode), then SignalHide()
// and hides the popup; choosing the checked one again changes nothing. The extended buttons share their holders
// with btn1P_3 and btn1P_5: SetExtendedModes chooses which of each pair the popup shows (the plain ones at
// first).
// Thread: GUI thread.
class CSplitTraceMenuDlg : public RuRAV::KvMenu
{
    Q_OBJECT
public:
    explicit CSplitTraceMenuDlg(QWidget* pParent = nullptr);
    ~CSplitTraceMenuDlg() override;

    void SetExtendedModes(bool bExtended);
    // Checks the button of mode nMode (0, 1, 2, 4, 5) and unchecks the others; no button for another mode.
    // No signal: it shows the cell's mode, it does not choose one.
    void SetCheckedMode(int nMode);
    // The mode of a popup button; -1 for anything else.
    static int ModeOf(const QObject* pButton);

signals:
    void SignalSplitModelChanged(int iMode);
    void SignalHide();

private slots:
    void OnBtnClicked();

private:
    Ui::CSplitTraceMenuDlg* m_pUi = nullptr;
    QPointer<QAbstractButton> m_pChecked;
};

} // namespace Lvw
