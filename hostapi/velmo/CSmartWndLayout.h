#pragma once
#include <QMutex>

#include "velmo/tagSplitInfo.h"

namespace Velmo {

// The client's current smart-window layout, shared by every page that shows a cell grid.
class CSmartWndLayout
{
public:
    static CSmartWndLayout* instance();

    tagSplitInfo GetSplitInfo() const;
    // Stable pointer to the current layout for callers that take a pointer; valid until the next SetSplitInfo.
    const tagSplitInfo* GetSplitInfoPtr() const;
    void SetSplitInfo(const tagSplitInfo& info);

private:
    CSmartWndLayout();
    mutable QMutex m_mutex;
    tagSplitInfo m_info;
};

} // namespace Velmo
