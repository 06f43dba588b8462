#pragma once

namespace Orvex {
class IObserver;
}

namespace Lumora {

class CPreviewExternal;
class CPreviewTourExternal;

// Live preview objects per cell. Observers registered here receive the results of every preview the
// manager made (business 26, Lumora::CPreviewParam), on the players' threads.
class CPreviewManagerExternal
{
public:
    virtual ~CPreviewManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // A new preview object, owned by the caller until it hands it back with DestroyPreview; null when
    // the manager cannot make one.
    virtual CPreviewExternal* CreatePreview() = 0;
    // Closes the preview's stream and deletes it. Null, or an object this manager did not make, is
    // ignored.
    virtual void DestroyPreview(CPreviewExternal* pPreview) = 0;

    // ---- preview tours ----
    // A new tour, owned by the caller until it hands it back with DestroyPreviewTour; null when the manager
    // offers no tours.
    virtual CPreviewTourExternal* CreatePreviewTour() { return nullptr; }
    // Stops the tour and deletes it. Null, or an object this manager did not make, is ignored.
    virtual void DestroyPreviewTour(CPreviewTourExternal* pTour) { (void)pTour; }
};

} // namespace Lumora
