#pragma once
#include <QPointer>
#include <QString>

#include "livevideo/CSaveViewRules.h"
#include "rurav/KvCustomDialog.h"

class QMouseEvent;
namespace Ui {
class CSaveTaskDlg;
}
namespace Velmo {
class CViewTreeSortFilterProxyModel;
}

namespace Lvw {

// The save-view dialog: the view's name and the folder of the platform's view tree it goes to. OK checks
// the input (empty name, no folder, forbidden characters, a name the folder's views already bear, more
// than 20 characters: first failing check wins); a failed check shows its message in the dialog's red line,
// moves the focus to the field at fault (a name at fault gets the red frame) and keeps the dialog open; otherwise the
// dialog is accepted. Line breaks typed or pasted into the name become blanks. The folder list is refilled from the
// view tree model whenever its list opens and whenever the model is reset (a fetch of the tree ended), keeping the
// chosen folder when it is still there.
// With SetStoreInPlace(true) a checked OK does not close the dialog: it asks for the store (sgnStoreAsked), shows
// "Saving..." with OK disabled, and OnStoreResult brings the platform's answer: stored closes the dialog accepted, a
// refusal shows in the red line with the name still typed and OK enabled again. Thread: GUI thread.
class CSaveTaskDlg : public RuRAV::KvCustomDialog
{
    Q_OBJECT
public:
    explicit CSaveTaskDlg(QWidget* pParent = nullptr);
    ~CSaveTaskDlg() override;

    // Keeps the model (not owned; null clears nothing) and fills the folder list from it.
    void SetViewTreeModel(Velmo::CViewTreeSortFilterProxyModel* pModel);
    // The name with blanks trimmed at both ends and the chosen folder's id.
    void GetInput(QString& strName, QString& strFolderId) const;
    // The message line (empty until a check failed).
    QString GetTip() const;
    // OK asks for the store instead of closing the dialog (see above).
    void SetStoreInPlace(bool bOn) { m_bStoreInPlace = bOn; }
    // The platform's answer to the store asked: 0 stored, else the directory's result.
    void OnStoreResult(int nResult);
    // The words of a refused store: a name the folder holds, or a failure.
    static QString RefusalText(int nResult);

signals:
    // OK with input that passed the checks, in store-in-place mode: the name (trimmed) and the folder's id.
    void sgnStoreAsked(QString strName, QString strFolderId);

public slots:
    void OnBtnClickedOk();
    void OnNameTextEditChanged(QString strText);
    void OnCmbShowPopup();

protected:
    // Presses on the dialog's body are swallowed (the title bar still moves the dialog).
    void mousePressEvent(QMouseEvent* pEvent) override;

private slots:
    void OnModelReset();

private:
    void FillFolderList();
    void Refuse(CSaveViewRules::Check eCheck);
    void SetNameError(bool bError);
    void SetOkEnabled(bool bEnabled);

    QPointer<Velmo::CViewTreeSortFilterProxyModel> m_pViewTreeModel;
    Ui::CSaveTaskDlg* m_pUi = nullptr;
    bool m_bStoreInPlace = false;
    bool m_bStoring = false;
};

} // namespace Lvw
