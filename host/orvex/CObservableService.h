#pragma once
#include <memory>

#include "orvex/BaseParam.h"
#include "orvex/CObserverList.h"

namespace Orvex {

// Observer registration of a host manager interface (RegisterObserver / UnRegisterObserver), backed by
// a thread-safe CObserverList. Notify calls the observers on the calling thread; managers call it from
// threads of their own.
template <class TInterface>
class CObservableService : public TInterface
{
public:
    bool RegisterObserver(Orvex::IObserver* pObserver) override { return m_observers.Register(pObserver); }
    bool UnRegisterObserver(Orvex::IObserver* pObserver) override { return m_observers.UnRegister(pObserver); }
    bool HasObserver(Orvex::IObserver* pObserver) const { return m_observers.Contains(pObserver); }
    void Notify(const std::shared_ptr<Orvex::BaseParam>& pParam) { m_observers.Notify(pParam); }

private:
    CObserverList m_observers;
};

} // namespace Orvex
