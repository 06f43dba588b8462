#pragma once
#include <QMap>

namespace Lvw {

// The per-cell records of a play window, by cell index (0 to 63), in index order.
// The manager never deletes a record: the window that made it destroys it (its Uninit) and then clears the
// manager. GUI thread only.
template <class TInfo>
class CWndInfoMgr
{
public:
    CWndInfoMgr() = default;
    virtual ~CWndInfoMgr() = default;
    CWndInfoMgr(const CWndInfoMgr&) = delete;
    CWndInfoMgr& operator=(const CWndInfoMgr&) = delete;

    // An index that is already present keeps its first record; false then (the caller still owns pInfo).
    bool Add(int nWnd, TInfo* pInfo)
    {
        if (pInfo == nullptr || m_mapInfo.contains(nWnd))
            return false;
        m_mapInfo.insert(nWnd, pInfo);
        return true;
    }
    // The record of a cell, or null.
    TInfo* Get(int nWnd) const { return m_mapInfo.value(nWnd, nullptr); }
    int Count() const { return m_mapInfo.size(); }
    // Gives the two cells each other's record (cells exchanged in the grid); false unless both exist.
    bool Swap(int nFirst, int nSecond)
    {
        if (!m_mapInfo.contains(nFirst) || !m_mapInfo.contains(nSecond))
            return false;
        TInfo* pFirst = m_mapInfo.value(nFirst);
        m_mapInfo[nFirst] = m_mapInfo.value(nSecond);
        m_mapInfo[nSecond] = pFirst;
        return true;
    }
    // Forgets every record (after their owner destroyed them).
    void Clear() { m_mapInfo.clear(); }
    QList<int> Keys() const { return m_mapInfo.keys(); }

private:
    QMap<int, TInfo*> m_mapInfo;
};

} // namespace Lvw
