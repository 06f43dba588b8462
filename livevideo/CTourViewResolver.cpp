/*
 * Looks up tour view codes on a worker thread and hands the found views to a callback on the
 * object's thread. Each Start cancels the previous lookup through its shared flag, runs a new one
 * with QtConcurrent and points the watcher at it; OnFinished delivers only while the current flag
 * still stands. Futures are kept until they end so the destructor can wait for every lookup still
 * running.
 */
#include "livevideo/CTourViewResolver.h"

#include <QtConcurrent/QtConcurrentRun>

#include "kvl/DPrintLog.h"

namespace Lvw {

namespace {

const int kLogError = 6;

std::vector<Lumora::TourView_t> LookUp(const QStringList& listCode, const CTourViewResolver::FindView& fnFind,
                                       const std::shared_ptr<std::atomic<bool>>& pCancel)
{
    std::vector<Lumora::TourView_t> vecView;
    for (const QString& strCode : listCode) {
        // Checked between codes only: a find already running completes, and a cancelled lookup
        // returns what it has so far.
        if (pCancel->load())
            break;
        Lumora::TourView_t view;
        // A code the finder rejects, or any code when no finder is given, is logged and left out,
        // so the result can be shorter than the list.
        if (fnFind && fnFind(strCode, view))
            vecView.push_back(view);
        else
            kvl::DPrintLog::instance()->Log("QRealMonitorWnd", __LINE__, "Lvw::QRealMonitorWnd::StartViewTour", "",
                                            kLogError, "view %s is unknown to the channel directory; left out",
                                            strCode.toUtf8().constData());
    }
    return vecView;
}

} // namespace

CTourViewResolver::CTourViewResolver(QObject* pParent)
    : QObject(pParent)
{
    connect(&m_watcher, SIGNAL(finished()), this, SLOT(OnFinished()));
}

CTourViewResolver::~CTourViewResolver()
{
    // From here no finished signal reaches OnFinished.
    m_watcher.disconnect(this);
    Cancel();
    WaitForAll();
}

void CTourViewResolver::Start(const QStringList& listCode, FindView fnFind, Done fnDone)
{
    Cancel();
    // Lookups that ended are forgotten; the list only holds those a destructor may have to wait for.
    for (auto it = m_listRunning.begin(); it != m_listRunning.end();)
        it = it->isFinished() ? m_listRunning.erase(it) : it + 1;
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    m_fnDone = std::move(fnDone);
    const std::shared_ptr<std::atomic<bool>> pCancel = m_pCancel;
    const QFuture<std::vector<Lumora::TourView_t>> future = QtConcurrent::run(
        [listCode, fnFind, pCancel] { return LookUp(listCode, fnFind, pCancel); });
    m_listRunning.append(future);
    m_watcher.setFuture(future);
}

void CTourViewResolver::Cancel()
{
    if (m_pCancel != nullptr)
        m_pCancel->store(true);
    m_pCancel.reset();
    m_fnDone = nullptr;
}

void CTourViewResolver::OnFinished()
{
    // A cancelled lookup's end is no result: the watcher may still report the future it watched then.
    if (m_pCancel == nullptr || m_watcher.isCanceled())
        return;
    const std::vector<Lumora::TourView_t> vecView = m_watcher.result();
    // Moved out and cleared before the call, so a Start made from inside fnDone keeps the flag and
    // callback it installs.
    const Done fnDone = std::move(m_fnDone);
    m_pCancel.reset();
    m_fnDone = nullptr;
    if (fnDone)
        fnDone(vecView);
}

void CTourViewResolver::WaitForAll()
{
    for (QFuture<std::vector<Lumora::TourView_t>>& future : m_listRunning)
        future.waitForFinished();
    m_listRunning.clear();
}

} // namespace Lvw
