#pragma once
#include <memory>
#include <mutex>

#include <QObject>

#include "orvex/IObserver.h"

namespace Idrel {
class CLoginManagerExternal;
}

namespace Lvw {

// Tells the live window that the user's rights became known or changed, so that what it took from them
// at its start (the local-recording right) follows. The login manager fetches the rights ahead on a thread
// of its own and announces them (CLoginParam::Event_RightsChanged); this watch only tests the business
// value there and emits sgnRightsChanged, which its receivers connect queued.
//
// Thread: Attach and Detach on the GUI thread; NotifyObserver on the login manager's thread. Detach (and
// the destructor) return once no notification to the watch runs any more.
class CRightsWatch : public QObject, public Orvex::IObserver
{
    Q_OBJECT
public:
    explicit CRightsWatch(QObject* pParent = nullptr);
    ~CRightsWatch() override;

    // Watches pLogin (null: none) instead of the one watched before.
    void Attach(Idrel::CLoginManagerExternal* pLogin);
    void Detach();

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;

signals:
    // Emitted on the login manager's thread.
    void sgnRightsChanged();

private:
    Idrel::CLoginManagerExternal* m_pLogin = nullptr;
};

} // namespace Lvw
