#pragma once
#include <vector>

#include "lumora/SplitTraceRegion.h"

namespace Lvw {

using SplitTraceRegion = Lumora::SplitTraceRegion;

// The regions of one channel's split trace and the mode they were made for (0 when not set).
struct SplitTraceLayout
{
    int nMode = 0;
    std::vector<SplitTraceRegion> vecRegion;

    bool operator==(const SplitTraceLayout& o) const { return nMode == o.nMode && vecRegion == o.vecRegion; }
};

} // namespace Lvw
