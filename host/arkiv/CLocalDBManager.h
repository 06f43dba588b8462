#pragma once
#include "arkiv/CLocalDBManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Arkiv {

// Local record index service. Present so modules find a local database manager.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread.
class CLocalDBManager : public Orvex::CObservableService<CLocalDBManagerExternal>
{
public:
    CLocalDBManager();
    ~CLocalDBManager() override;
};

} // namespace Arkiv
