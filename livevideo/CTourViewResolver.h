#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QStringList>

#include "lumora/PreviewTourTypes.h"

namespace Lvw {

// Looks a view tour's view codes up in the channel directory on the thread pool, so that the GUI thread does not
// wait for one platform request per view. The views found (in the order of their codes; unknown codes left out)
// come back to the GUI thread through the watcher's queued signal.
//
// A new Start or Cancel drops the result of the lookup before (its remaining codes are skipped). The destructor
// cancels and waits for lookups still running (at most the one request each is in), so the directory the finder
// uses may go right after it.
//
// Thread: GUI thread; the finder runs on a thread of the pool and must not touch GUI objects.
class CTourViewResolver : public QObject
{
    Q_OBJECT
public:
    using FindView = std::function<bool(const QString& strCode, Lumora::TourView_t& view)>;
    using Done = std::function<void(const std::vector<Lumora::TourView_t>& vecView)>;

    explicit CTourViewResolver(QObject* pParent = nullptr);
    ~CTourViewResolver() override;

    void Start(const QStringList& listCode, FindView fnFind, Done fnDone);
    void Cancel();
    bool IsPending() const { return m_pCancel != nullptr; }

private slots:
    void OnFinished();

private:
    void WaitForAll();

    QFutureWatcher<std::vector<Lumora::TourView_t>> m_watcher;
    std::shared_ptr<std::atomic<bool>> m_pCancel; // of the lookup whose result is awaited; null: none
    Done m_fnDone;
    QList<QFuture<std::vector<Lumora::TourView_t>>> m_listRunning; // every lookup not yet known to be over
};

} // namespace Lvw
