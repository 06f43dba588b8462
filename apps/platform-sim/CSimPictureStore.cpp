/*
 * Keeps the scenes for known picture paths, plus a bounded cache of their rendered JPEGs ordered
 * by most recent use. Register adds paths in arrival order and evicts the oldest path once
 * m_nMaxPictures is passed. Fetch serves a picture from the cache, or renders its scene and caches
 * the result. One mutex guards the scene map, the order queue and the cache.
 */
#include "CSimPictureStore.h"

#include <algorithm>

namespace PyrandelSim {

// A limit of zero is raised to one, so the store can always hold a picture.
CSimPictureStore::CSimPictureStore(QSize size, size_t nCachedPictures, size_t nMaxPictures)
    : m_renderer(size)
    , m_nCachedPictures(std::max<size_t>(nCachedPictures, 1))
    , m_nMaxPictures(std::max<size_t>(nMaxPictures, 1))
{
}

void CSimPictureStore::Register(const std::string& strPath, const CSimSnapshotRenderer::SScene& scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeated path is ignored, so its scene and its place in the eviction order both stay
    // unchanged.
    if (!m_mapScenes.emplace(strPath, scene).second)
        return;
    m_dequeOrder.push_back(strPath);
    while (m_dequeOrder.size() > m_nMaxPictures) {
        // An evicted path's cached JPEG may stay in m_listCache until it is pushed out, but Fetch
        // checks the scene map first and returns false for that path.
        m_mapScenes.erase(m_dequeOrder.front());
        m_dequeOrder.pop_front();
    }
}

bool CSimPictureStore::Contains(const std::string& strPath) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapScenes.count(strPath) != 0;
}

bool CSimPictureStore::Fetch(const std::string& strPath, std::string& strJpeg)
{
    CSimSnapshotRenderer::SScene scene;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto itScene = m_mapScenes.find(strPath);
        if (itScene == m_mapScenes.end())
            return false;
        const auto itCached = std::find_if(m_listCache.begin(), m_listCache.end(),
                                           [&](const auto& entry) { return entry.first == strPath; });
        if (itCached != m_listCache.end()) {
            // Moving the hit to the front marks it as most recently used; the back of the list is
            // what gets dropped.
            m_listCache.splice(m_listCache.begin(), m_listCache, itCached);
            strJpeg = itCached->second;
            return true;
        }
        scene = itScene->second;
    }

    // Drawn outside the lock: other requests need not wait for this picture.
    const QByteArray jpeg = m_renderer.Render(scene);
    if (jpeg.isEmpty())
        return false;
    strJpeg.assign(jpeg.constData(), static_cast<size_t>(jpeg.size()));

    std::lock_guard<std::mutex> lock(m_mutex);
    // Another thread may have rendered the same path in the meantime; checking again keeps one
    // cache entry per path.
    const bool bCached = std::any_of(m_listCache.begin(), m_listCache.end(),
                                     [&](const auto& entry) { return entry.first == strPath; });
    if (!bCached) {
        m_listCache.emplace_front(strPath, strJpeg);
        if (m_listCache.size() > m_nCachedPictures)
            m_listCache.pop_back();
    }
    return true;
}

} // namespace PyrandelSim
