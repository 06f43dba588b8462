#pragma once
#include <memory>

#include "orvex/BaseParam.h"

namespace Orvex {

// Observer of a host service. NotifyObserver may be called on a thread of the service's own: an observer
// only tests the business value there and hands the work to its own thread.
class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) = 0;
};

} // namespace Orvex
