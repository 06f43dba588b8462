#pragma once

namespace Orvex {
class IObserver;
}

namespace Arkiv {

class CLocalRecordDBExternal;

// The local record index.
class CLocalDBManagerExternal
{
public:
    virtual ~CLocalDBManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
    // Opens the record catalogue (created on first use) for the calling thread; give it back with
    // DestroyLocalRecordDB on the same thread. Null when the client keeps no catalogue.
    virtual CLocalRecordDBExternal* CreateLocalRecordDB() { return nullptr; }
    // Closes and deletes what CreateLocalRecordDB returned; null is ignored.
    virtual void DestroyLocalRecordDB(CLocalRecordDBExternal* pDB) { (void)pDB; }
};

} // namespace Arkiv
