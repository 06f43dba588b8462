#pragma once

#include "CSimSnapshotRenderer.h"

#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace PyrandelSim {

// The picture server's content: snapshot paths named by published alarms. A picture is drawn when
// it is first asked for and kept in a small cache, so a long demo does not hold every JPEG in
// memory; the same path always gives the same picture. Thread-safe.
class CSimPictureStore
{
public:
    CSimPictureStore(QSize size, size_t nCachedPictures = 32, size_t nMaxPictures = 200000);

    // Remembers strPath (as the client will ask for it, percent-decoded) with what to draw.
    // A path that is already known keeps its first picture.
    void Register(const std::string& strPath, const CSimSnapshotRenderer::SScene& scene);

    bool Contains(const std::string& strPath) const;

    // The JPEG for strPath; false for an unknown path or when encoding fails.
    bool Fetch(const std::string& strPath, std::string& strJpeg);

private:
    CSimSnapshotRenderer m_renderer;
    const size_t m_nCachedPictures;
    const size_t m_nMaxPictures;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, CSimSnapshotRenderer::SScene> m_mapScenes;
    std::deque<std::string> m_dequeOrder;
    std::list<std::pair<std::string, std::string>> m_listCache; // most recently used first
};

} // namespace PyrandelSim
