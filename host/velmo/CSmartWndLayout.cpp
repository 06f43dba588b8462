#include "velmo/CSmartWndLayout.h"

namespace Velmo {

CSmartWndLayout::CSmartWndLayout()
{
    // The client opens its grids as 2 x 2 until the operator picks another layout.
    m_info.nRows = 2;
    m_info.nCols = 2;
}

CSmartWndLayout* CSmartWndLayout::instance()
{
    static CSmartWndLayout s_instance;
    return &s_instance;
}

tagSplitInfo CSmartWndLayout::GetSplitInfo() const
{
    QMutexLocker locker(&m_mutex);
    return m_info;
}

const tagSplitInfo* CSmartWndLayout::GetSplitInfoPtr() const
{
    return &m_info;
}

void CSmartWndLayout::SetSplitInfo(const tagSplitInfo& info)
{
    QMutexLocker locker(&m_mutex);
    m_info = info;
}

} // namespace Velmo
