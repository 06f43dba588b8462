/*
 * Constructs a grid cell around its two surfaces; other fields keep their defaults.
 */
#include "CSmartVideoCell.h"

namespace Velmo {

CSmartVideoCell::CSmartVideoCell(CVideoSurface* pSurface, CVideoSurface* pFloat)
    : m_pSurface(pSurface)
    , m_pFloat(pFloat)
{
}

} // namespace Velmo
