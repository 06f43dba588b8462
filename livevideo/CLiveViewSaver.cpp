/*
 * Runs the live window's save-view command. SaveView turns the live cells into a view description,
 * and RunDialog shows the modal naming dialog. Each confirmation in that dialog calls Store, which
 * adds the view to the channel directory on the thread pool. The future watcher brings the result
 * to OnStored on the GUI thread, which writes the operation log, refreshes the cached view tree
 * and passes the result to the dialog if it is still open. The model is cached per directory
 * pointer, and m_pDlg links the open dialog to the asynchronous result.
 */
#include "livevideo/CLiveViewSaver.h"

#include <QtConcurrent/QtConcurrentRun>

#include "idrel/CUserManagerExternal.h"
#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CSaveTaskDlg.h"
#include "livevideo/CSaveViewRules.h"
#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/WndChannelInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CViewTreeSortFilterProxyModel.h"

#define VIEW_LOG(func, level, ...) LVW_LOG(func, level, __VA_ARGS__)

namespace Lvw {

namespace {
const int kLogInfo = 4;
const int kLogError = 2;
const int kOperationLogType = 2;
const int kNoDirectory = -4;
} // namespace

CLiveViewSaver::CLiveViewSaver(const CCellContext& context, QObject* pParent)
    : QObject(pParent)
    , m_context(context)
{
    setObjectName(QStringLiteral("CLiveViewSaver"));
    // The watcher belongs to this object, so finished reaches OnStored on the GUI thread, where it
    // may touch the dialog and model.
    connect(&m_watcher, SIGNAL(finished()), this, SLOT(OnStored()));
}

CLiveViewSaver::~CLiveViewSaver()
{
    // Disconnecting first keeps OnStored from running on a saver being destroyed. Waiting then
    // keeps the worker from using the directory after the window is gone.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

Velmo::CViewTreeSortFilterProxyModel* CLiveViewSaver::ViewTreeModel()
{
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    // A different directory pointer, including a change to or from null, makes the model built on
    // the old one unusable, so it is rebuilt.
    if (pGroups != m_pModelGroups) {
        delete m_pModel;
        m_pModel = nullptr;
        m_pModelGroups = pGroups;
        if (pGroups != nullptr) {
            m_pModel = new Velmo::CViewTreeSortFilterProxyModel(pGroups, this);
            m_pModel->Refresh();
        }
    }
    return m_pModel;
}

int CLiveViewSaver::SaveView()
{
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    if (pGroups == nullptr)
        return kNoDirectory;

    Quorin::View_Node view;
    // FillView reads the cells through the context and reports a held or empty layout before
    // anything is stored.
    const CSaveViewRules::Fill eFill = CSaveViewRules::FillView(
        [this](int nWnd) -> const WndChannel_Info_t* { return m_context.Cell(nWnd); }, m_context.Grid()->GetDivision(),
        view);
    if (eFill == CSaveViewRules::Fill_Held) {
        Notify(tr("Multi-preview, do not save view."));
        return 0;
    }
    if (eFill == CSaveViewRules::Fill_Empty) {
        Notify(tr("No video is playing, there is no view to save."));
        return 0;
    }
    // The watcher holds one future, and a second setFuture would replace the first one's result,
    // so only one store runs at a time.
    if (IsSaving()) {
        Notify(tr("The last view is still being saved."));
        return 0;
    }

    RunDialog(pGroups, view);
    return 0;
}

void CLiveViewSaver::RunDialog(Quorin::CGroupManagerExternal* pGroups, const Quorin::View_Node& view)
{
    Velmo::CViewTreeSortFilterProxyModel* pModel = ViewTreeModel();
    pModel->Refresh(); // folders added elsewhere appear while the dialog is open
    CSaveTaskDlg* pDlg = new CSaveTaskDlg(m_context.Grid());
    pDlg->SetViewTreeModel(pModel);
    // The dialog stays open while the platform stores the view, so that a name it refuses can be mended in
    // place; it closes (accepted) once the view is stored.
    pDlg->SetStoreInPlace(true);
    // The view is captured by value, and each confirmation names a fresh copy, so a retry after a
    // refused name starts from the unnamed description.
    connect(pDlg, &CSaveTaskDlg::sgnStoreAsked, this, [this, pGroups, view](QString strName, QString strFolderId) {
        Quorin::View_Node named = view;
        named.strName = strName.toUtf8().toStdString();
        Store(pGroups, strFolderId, named);
    });
    // Being a QPointer, m_pDlg reads null once the dialog is deleted, and OnStored then shows a
    // notice instead.
    m_pDlg = pDlg;
    // The dialog may outlive this call only as a pointer the modal loop holds: guard against the window going.
    QPointer<CSaveTaskDlg> pGuard(pDlg);
    pDlg->exec();
    // The guard is null if the dialog was deleted during exec, so it is not deleted twice.
    if (pGuard != nullptr)
        delete pDlg;
}

void CLiveViewSaver::Store(Quorin::CGroupManagerExternal* pGroups, const QString& strFolderId, Quorin::View_Node view)
{
    const std::string strModule = m_context.ModuleName().toStdString();
    const std::string strFolder = strFolderId.toUtf8().toStdString();
    VIEW_LOG("Store", kLogInfo, "saving a view of %d cells in folder %s", static_cast<int>(view.vecCell.size()),
             strFolder.c_str());
    // The worker gets copies of the module, folder and view plus the directory pointer. The view
    // travels back with the result so OnStored knows its name and id.
    m_watcher.setFuture(QtConcurrent::run([pGroups, strModule, strFolder, view]() {
        Stored stored;
        stored.view = view;
        stored.nResult = pGroups->AddViewNode(strModule, strFolder, stored.view);
        return stored;
    }));
}

void CLiveViewSaver::OnStored()
{
    // Finished has been emitted, so result() returns at once.
    const Stored stored = m_watcher.result();
    const QString strName = QString::fromStdString(stored.view.strName);
    if (stored.nResult == 0) {
        VIEW_LOG("OnStored", kLogInfo, "view %s stored", stored.view.strId.c_str());
        WriteOperationLog();
        // The new view then shows in the tree the dialog and later dialogs use.
        if (m_pModel != nullptr)
            m_pModel->Refresh();
    } else {
        VIEW_LOG("OnStored", kLogError, "the platform did not store the view (%d)", stored.nResult);
        // The dialog still open shows the refusal in place; one closed meanwhile leaves a notice.
        if (m_pDlg == nullptr)
            Notify(CSaveTaskDlg::RefusalText(stored.nResult));
    }
    // The open dialog gets every result, stored or refused.
    if (m_pDlg != nullptr)
        m_pDlg->OnStoreResult(stored.nResult);
    emit sgnViewSaved(stored.nResult, strName);
}

void CLiveViewSaver::WriteOperationLog() const
{
    Idrel::CUserManagerExternal* pUsers = m_context.Services().Users();
    if (pUsers == nullptr)
        return;
    const QString strText = tr("Add view node");
    if (pUsers->UpdateExternalLog(strText.toUtf8().constData(), kOperationLogType, m_context.ModuleName().toStdString())
        != 0)
        VIEW_LOG("WriteOperationLog", kLogError, "the operation log takes no entry for the saved view");
}

void CLiveViewSaver::Notify(const QString& strText) const
{
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strText);
}

} // namespace Lvw
