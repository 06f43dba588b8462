#include "livevideo/CDigitalZoomMgr.h"

namespace Lvw {

int CDigitalZoomMgr::AddPreview(Velmo::NativeWnd hWnd, Lumora::CPreviewExternal* pPreview)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (hWnd == nullptr || m_mapZoom.count(hWnd) != 0)
        return -1;
    ZoomInfo_t info;
    info.pPreview = pPreview;
    m_mapZoom.emplace(hWnd, info);
    return 0;
}

int CDigitalZoomMgr::Remove(Velmo::NativeWnd hWnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapZoom.erase(hWnd) != 0 ? 0 : -1;
}

bool CDigitalZoomMgr::Contains(Velmo::NativeWnd hWnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapZoom.count(hWnd) != 0;
}

Lumora::CPreviewExternal* CDigitalZoomMgr::GetPreview(Velmo::NativeWnd hWnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapZoom.find(hWnd);
    return it == m_mapZoom.end() ? nullptr : it->second.pPreview;
}

int CDigitalZoomMgr::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_mapZoom.size());
}

} // namespace Lvw
