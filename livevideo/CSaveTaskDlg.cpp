/*
 * Runs the save-view dialog. OK takes the trimmed name and the chosen folder id and checks them
 * through CSaveViewRules against the view tree model. It then refuses with a message, accepts, or
 * (in store-in-place mode) emits sgnStoreAsked and waits for OnStoreResult. m_bStoring links those
 * last two steps: it blocks a second request and makes a result nobody waits for do nothing. The
 * folder combo is refilled from the model when its list opens and when the model resets.
 */
#include "livevideo/CSaveTaskDlg.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStyle>

#include "quorin/ViewInfo.h"
#include "ui_CSaveTaskDlg.h"
#include "velmo/CViewTreeSortFilterProxyModel.h"
#include "velmo/VelmoSkin.h"

namespace Lvw {

CSaveTaskDlg::CSaveTaskDlg(QWidget* pParent)
    : RuRAV::KvCustomDialog(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pParent,
                            RuRAV::KvDialog::DialogFlag_ManualButtons)
    , m_pUi(new Ui::CSaveTaskDlg)
{
    m_pUi->setupUi(GetCentralWidget());
    SetTitle(tr("Save the View"));
    // A frameless dialog window (the kit's frame draws title and buttons). It stays of the dialog type: as a
    // splash-screen or tool-tip window it was hidden behind the modal loop's back, which then never ended.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    resize(400, 226);
    m_pUi->lineEdit->setFocus();
    m_pUi->lineEdit->setErrorState(false);

    connect(this, SIGNAL(SignalOkButtonClicked()), this, SLOT(OnBtnClickedOk()));
    connect(this, SIGNAL(SignalCancelButtonClicked()), this, SLOT(reject()));
    connect(m_pUi->lineEdit, SIGNAL(textChanged(const QString&)), this, SLOT(OnNameTextEditChanged(QString)));
    connect(m_pUi->cmbDir, SIGNAL(sgnShowPopup()), this, SLOT(OnCmbShowPopup()));

    setObjectName(QStringLiteral("CSaveTaskDlg"));
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(QStringLiteral("QPlayerWnd"), objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

CSaveTaskDlg::~CSaveTaskDlg()
{
    delete m_pUi;
}

void CSaveTaskDlg::SetViewTreeModel(Velmo::CViewTreeSortFilterProxyModel* pModel)
{
    // Drops the old model's connections to this dialog so its resets stop refilling the list.
    if (m_pViewTreeModel != nullptr)
        disconnect(m_pViewTreeModel, nullptr, this, nullptr);
    m_pViewTreeModel = pModel;
    if (pModel != nullptr)
        connect(pModel, SIGNAL(modelReset()), this, SLOT(OnModelReset()));
    FillFolderList();
}

void CSaveTaskDlg::GetInput(QString& strName, QString& strFolderId) const
{
    strName = m_pUi->lineEdit->text().trimmed();
    strFolderId = m_pUi->cmbDir->currentData(Qt::UserRole).toString();
}

QString CSaveTaskDlg::GetTip() const
{
    return m_pUi->label_tip->text();
}

void CSaveTaskDlg::OnBtnClickedOk()
{
    QString strName;
    QString strFolderId;
    GetInput(strName, strFolderId);
    // Uniqueness is looked up first but reported only after the empty, folder and
    // forbidden-character checks pass. For example, an empty name gives Check_NameEmpty whatever
    // bUnique is.
    const bool bUnique = !CSaveViewRules::NameExistsInFolder(m_pViewTreeModel, strFolderId, strName);
    const CSaveViewRules::Check eCheck = CSaveViewRules::CheckInput(strName, strFolderId, bUnique);
    if (eCheck != CSaveViewRules::Check_Ok) {
        Refuse(eCheck);
        return;
    }
    if (!m_bStoreInPlace) {
        accept();
        return;
    }
    // A second OK while a store is pending is ignored; OK is also disabled just below.
    if (m_bStoring)
        return;
    m_bStoring = true;
    SetOkEnabled(false);
    m_pUi->label_tip->setText(tr("Saving..."));
    emit sgnStoreAsked(strName, strFolderId);
}

void CSaveTaskDlg::OnStoreResult(int nResult)
{
    // A result that arrives when no store is pending, such as a repeated result, is dropped.
    if (!m_bStoring)
        return;
    m_bStoring = false;
    SetOkEnabled(true);
    if (nResult == 0) {
        accept();
        return;
    }
    // A name clash reported by the platform is shown like the local uniqueness failure, with the
    // red frame and the focus on the name.
    if (nResult == Quorin::View_NameExists) {
        Refuse(CSaveViewRules::Check_NotUnique);
        return;
    }
    // The typed name stays, and OK was enabled again above, so the operator can retry.
    m_pUi->label_tip->setText(RefusalText(nResult));
}

QString CSaveTaskDlg::RefusalText(int nResult)
{
    if (nResult == Quorin::View_NameExists)
        return CSaveViewRules::MessageOf(CSaveViewRules::Check_NotUnique);
    // Every other result gets the generic failure text.
    return QCoreApplication::translate("Lvw::QRealMonitorWnd", "Failed to save the view.");
}

void CSaveTaskDlg::SetOkEnabled(bool bEnabled)
{
    SetButtonEnable(QDialogButtonBox::Ok, bEnabled);
}

void CSaveTaskDlg::Refuse(CSaveViewRules::Check eCheck)
{
    m_pUi->label_tip->setText(CSaveViewRules::MessageOf(eCheck));
    // A missing folder only moves the focus to the combo; every other failure marks the name with
    // the red frame.
    if (eCheck == CSaveViewRules::Check_FolderEmpty) {
        m_pUi->cmbDir->setFocus();
        return;
    }
    SetNameError(true);
    m_pUi->lineEdit->setFocus();
}

void CSaveTaskDlg::OnNameTextEditChanged(QString strText)
{
    RuRAV::KvLineEdit* pEdit = m_pUi->lineEdit;
    // The red frame goes as soon as any edit leaves the name non-empty.
    if (!strText.isEmpty() && pEdit->errorState())
        SetNameError(false);
    // Setting the cleaned text fires textChanged again; that second pass finds no break and stops.
    const QString strClean = CSaveViewRules::WithoutLineBreaks(strText);
    if (strClean != strText) {
        // setText moves the cursor to the end, which is where typing or pasting left it.
        pEdit->setText(strClean);
    }
}

void CSaveTaskDlg::SetNameError(bool bError)
{
    // The red frame comes from the style sheet's errorState selector: re-polish to apply it.
    RuRAV::KvLineEdit* pEdit = m_pUi->lineEdit;
    pEdit->setErrorState(bError);
    pEdit->style()->unpolish(pEdit);
    pEdit->style()->polish(pEdit);
}

void CSaveTaskDlg::OnCmbShowPopup()
{
    // Only a visible dialog refills, so a popup signal before the dialog is shown does nothing.
    if (isVisible())
        FillFolderList();
}

void CSaveTaskDlg::OnModelReset()
{
    // The chosen folder's id is read before the refill, which resets the choice to row 0, and
    // restored if the id is still listed.
    const QString strChosen = m_pUi->cmbDir->currentData(Qt::UserRole).toString();
    FillFolderList();
    const int nIndex = m_pUi->cmbDir->findData(strChosen, Qt::UserRole);
    if (nIndex >= 0)
        m_pUi->cmbDir->setCurrentIndex(nIndex);
}

void CSaveTaskDlg::FillFolderList()
{
    if (m_pViewTreeModel == nullptr)
        return;
    m_pUi->cmbDir->clear();
    for (const CSaveViewRules::FolderEntry& entry : CSaveViewRules::FolderEntries(m_pViewTreeModel))
        m_pUi->cmbDir->addItem(entry.strText, entry.strId);
    // On an empty list no row can be chosen, so GetInput yields an empty folder id and OK reports
    // Check_FolderEmpty.
    m_pUi->cmbDir->setCurrentIndex(0);
}

void CSaveTaskDlg::mousePressEvent(QMouseEvent* pEvent)
{
    // Accepting the press stops it here, so it does not reach the parent widget.
    pEvent->accept();
}

} // namespace Lvw
