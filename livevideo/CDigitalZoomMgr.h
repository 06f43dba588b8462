#pragma once
#include <map>
#include <mutex>

#include "velmo/NativeHandle.h"

namespace Lumora { class CPreviewExternal; }

namespace Lvw {

// The digital zoom of the live cells, by the native handle of the surface a stream renders into. For now
// it only holds the player of each playing cell: the live window adds a cell when its first picture
// arrives and removes it when the stream closes, is lost or stops; the wheel and drag arithmetic that
// will use the entries comes with the zoom itself. Every operation holds the object's mutex.
class CDigitalZoomMgr
{
public:
    // -1 when the handle already has an entry (or the handle is null); else 0.
    int AddPreview(Velmo::NativeWnd hWnd, Lumora::CPreviewExternal* pPreview);
    // -1 when the handle has no entry; else 0.
    int Remove(Velmo::NativeWnd hWnd);

    bool Contains(Velmo::NativeWnd hWnd) const;
    Lumora::CPreviewExternal* GetPreview(Velmo::NativeWnd hWnd) const;
    int Count() const;

private:
    struct ZoomInfo_t
    {
        Lumora::CPreviewExternal* pPreview = nullptr;
    };

    mutable std::mutex m_mutex;
    std::map<Velmo::NativeWnd, ZoomInfo_t> m_mapZoom;
};

} // namespace Lvw
