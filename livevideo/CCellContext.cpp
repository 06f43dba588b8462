/*
 * Implements the cell context. Record lookups go to the cell table, -1 becomes the grid's selected
 * or pointed cell, and notices go to the client's notification singleton.
 */
#include "livevideo/CCellContext.h"

#include <utility>

#include "livevideo/CLiveCellTable.h"
#include "livevideo/LiveCells.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

CCellContext::CCellContext(const CLiveCellTable& cells, Velmo::CSmartVideoWnd* pGrid, const CLiveServices& services,
                           ModuleNameOf fnModuleName)
    : m_cells(cells)
    , m_pGrid(pGrid)
    , m_services(services)
    , m_fnModuleName(std::move(fnModuleName))
{
}

WndChannel_Info_t* CCellContext::Cell(int nWnd) const
{
    return m_cells.Cell(nWnd);
}

WndChannel_Info_t* CCellContext::ByHandle(int nObjectHandle) const
{
    return m_cells.ByPreviewHandle(nObjectHandle);
}

int CCellContext::Resolve(int nWnd) const
{
    // Only -1 is replaced, and only when there is a grid; without one, -1 goes on to the index
    // check unchanged.
    if (nWnd == -1 && m_pGrid != nullptr)
        nWnd = m_pGrid->GetWndVideoSelected();
    // Any index that IsLiveCellIndex rejects comes back as -1, whether the caller gave it or the
    // grid did, so callers test for one value.
    return IsLiveCellIndex(nWnd) ? nWnd : -1;
}

int CCellContext::ResolvePointed(int nWnd) const
{
    if (nWnd == -1 && m_pGrid != nullptr)
        nWnd = m_pGrid->GetWndVideoPoint();
    return IsLiveCellIndex(nWnd) ? nWnd : -1;
}

void CCellContext::Notice(const QString& strText) const
{
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strText);
}

} // namespace Lvw
