/*
 * Builds the split-trace mode popup: the designer form sits in a widget action inside the menu,
 * and all five mode buttons feed one slot that tells them apart by sender. m_pChecked tracks the
 * button shown as checked; SetCheckedMode sets it quietly from the cell's mode, while OnBtnClicked
 * changes it and signals the choice. ModeOf maps a button's object name to its mode for both.
 */
#include "livevideo/CSplitTraceMenuDlg.h"

#include <QWidgetAction>

#include "ui_CSplitTraceMenuDlg.h"
#include "velmo/VelmoSkin.h"

namespace Lvw {

CSplitTraceMenuDlg::CSplitTraceMenuDlg(QWidget* pParent)
    : RuRAV::KvMenu(pParent)
    , m_pUi(new Ui::CSplitTraceMenuDlg)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The form lives in a widget action, so the popup keeps the menu's way of opening and closing.
    QWidget* pForm = new QWidget(this);
    m_pUi->setupUi(pForm);
    pForm->setFixedSize(116, 109);
    auto* pAction = new QWidgetAction(this);
    pAction->setDefaultWidget(pForm);
    addAction(pAction);
    // Named before the style sheet is loaded, since the sheet's file name is built from the object
    // name.
    setObjectName(QStringLiteral("CSplitTraceMenuDlg"));
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(QStringLiteral("QPlayerWnd"), objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);

    m_pUi->btnOriginal->setToolTip(tr("Orignal"));
    m_pUi->btn1P_3->setToolTip(QStringLiteral("1P+3"));
    m_pUi->btn1P_5->setToolTip(QStringLiteral("1P+5"));
    m_pUi->btn1P_3Ex->setToolTip(QStringLiteral("1P+3"));
    m_pUi->btn1_6Ex->setToolTip(QStringLiteral("1P+6"));
    // All five start unchecked; the checked state comes only from SetCheckedMode or a click.
    for (QAbstractButton* pButton :
         {static_cast<QAbstractButton*>(m_pUi->btnOriginal), static_cast<QAbstractButton*>(m_pUi->btn1P_3),
          static_cast<QAbstractButton*>(m_pUi->btn1P_3Ex), static_cast<QAbstractButton*>(m_pUi->btn1P_5),
          static_cast<QAbstractButton*>(m_pUi->btn1_6Ex)}) {
        pButton->setChecked(false);
        connect(pButton, SIGNAL(clicked()), this, SLOT(OnBtnClicked()));
    }
    SetExtendedModes(false);
}

CSplitTraceMenuDlg::~CSplitTraceMenuDlg()
{
    delete m_pUi;
}

void CSplitTraceMenuDlg::SetExtendedModes(bool bExtended)
{
    m_pUi->btn1P_3->setVisible(!bExtended);
    m_pUi->btn1P_5->setVisible(!bExtended);
    m_pUi->btn1P_3Ex->setVisible(bExtended);
    m_pUi->btn1_6Ex->setVisible(bExtended);
}

void CSplitTraceMenuDlg::SetCheckedMode(int nMode)
{
    m_pChecked = nullptr;
    // Hidden buttons are set too, so the checked state survives a later SetExtendedModes;
    // m_pChecked ends on the last matching button, or null when none matches.
    for (QAbstractButton* pButton : findChildren<QAbstractButton*>()) {
        const bool bChecked = ModeOf(pButton) == nMode;
        pButton->setChecked(bChecked);
        if (bChecked)
            m_pChecked = pButton;
    }
}

int CSplitTraceMenuDlg::ModeOf(const QObject* pButton)
{
    if (pButton == nullptr)
        return -1;
    const QString strName = pButton->objectName();
    if (strName == QLatin1String("btnOriginal"))
        return 0;
    if (strName == QLatin1String("btn1P_3"))
        return 1;
    if (strName == QLatin1String("btn1P_5"))
        return 2;
    if (strName == QLatin1String("btn1P_3Ex"))
        return 4;
    if (strName == QLatin1String("btn1_6Ex"))
        return 5;
    return -1;
}

void CSplitTraceMenuDlg::OnBtnClicked()
{
    auto* pButton = qobject_cast<QAbstractButton*>(sender());
    if (pButton == nullptr)
        return;
    if (pButton == m_pChecked) {
        // A click unchecks a checkable button: the chosen mode stays chosen.
        pButton->setChecked(true);
        return;
    }
    if (m_pChecked)
        m_pChecked->setChecked(false);
    m_pChecked = pButton;
    pButton->setChecked(true);
    // The mode comes from the button's object name, and both signals go out before the popup
    // hides.
    emit SignalSplitModelChanged(ModeOf(pButton));
    emit SignalHide();
    hide();
}

} // namespace Lvw
