#pragma once
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include "quorin/ViewInfo.h"

namespace Quorin {
class CGroupManagerExternal;
}
namespace Velmo {
class CViewTreeSortFilterProxyModel;
}

namespace Lvw {

class CCellContext;
class CSaveTaskDlg;

// The live window's "save view" command: the window's live cells become a view description, the operator
// names it and picks its folder in CSaveTaskDlg (modal), and the channel directory stores it. Storing asks
// the platform, so it runs on the thread pool and the window stays responsive; the dialog stays open until
// the platform answers. Its end is reported on the GUI thread: the operation log takes the "Add view node"
// entry when the view was stored (the dialog then closes), the view tree is fetched again so the new view
// appears, and a refusal is shown in the dialog with the name still typed (a name the folder already holds
// as "The view name has been exist."), or as a notice when the operator closed the dialog meanwhile.
//
// A member of the window and its child object (named "CLiveViewSaver"); GUI thread only.
class CLiveViewSaver : public QObject
{
    Q_OBJECT
public:
    explicit CLiveViewSaver(const CCellContext& context, QObject* pParent = nullptr);
    // Waits for a store on its way (bounded by the platform session's time-outs): its directory may be
    // destroyed right after the window.
    ~CLiveViewSaver() override;

    // The view tree model of the current channel directory (made on first use, fetched then); null without
    // a directory. Owned by the saver.
    Velmo::CViewTreeSortFilterProxyModel* ViewTreeModel();

    // The command: -4 without a channel directory, else 0 (also when the operator cancels or nothing can be
    // saved; the operator is told why).
    int SaveView();
    // A store is on its way to the platform.
    bool IsSaving() const { return m_watcher.isRunning(); }

signals:
    // A store ended: 0 with the view stored, else the directory's result (Quorin::ViewResult or
    // Orvex::PlatformError).
    void sgnViewSaved(int nResult, QString strName);

private slots:
    void OnStored();

private:
    struct Stored
    {
        int nResult = -1;
        Quorin::View_Node view;
    };
    // The modal dialog; OK (input checked) stores the view while the dialog stays open.
    void RunDialog(Quorin::CGroupManagerExternal* pGroups, const Quorin::View_Node& view);
    void Store(Quorin::CGroupManagerExternal* pGroups, const QString& strFolderId, Quorin::View_Node view);
    void WriteOperationLog() const;
    void Notify(const QString& strText) const;

    const CCellContext& m_context;
    Velmo::CViewTreeSortFilterProxyModel* m_pModel = nullptr; // child of the saver
    Quorin::CGroupManagerExternal* m_pModelGroups = nullptr;  // the directory m_pModel was made for
    QFutureWatcher<Stored> m_watcher;
    QPointer<CSaveTaskDlg> m_pDlg; // the dialog open now (null once closed)
};

} // namespace Lvw
