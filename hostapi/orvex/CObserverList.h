#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "orvex/IObserver.h"

namespace Orvex {

// Thread-safe observer registry for host services. Notify may run on any thread; an observer that
// unregisters returns only when no notification to it is running any more.
class CObserverList
{
public:
    bool Register(IObserver* pObserver);
    bool UnRegister(IObserver* pObserver);
    bool Contains(IObserver* pObserver) const;
    void Notify(const std::shared_ptr<BaseParam>& pParam);

private:
    mutable std::recursive_mutex m_mutex;
    std::vector<IObserver*> m_vecObserver;
};

} // namespace Orvex
