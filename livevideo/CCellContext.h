#pragma once
#include <functional>

#include <QString>

namespace Velmo {
class CSmartVideoWnd;
}

namespace Lvw {

class CLiveCellTable;
class CLiveServices;
struct WndChannel_Info_t;

// What a cell feature of the live window sees of it: the cell records (through the table), the grid that
// shows the cells, the requesting module's name, the host services and the operator's notices. A feature is
// built from this alone, so it can be made and tested without the window; it never reaches the window.
//
// "-1" as a cell index means, depending on the command, the selected cell (Resolve) or the cell under the
// pointer (ResolvePointed); both give -1 when there is none or the index is outside the grid.
//
// Thread: GUI thread only, as the records and the grid are.
class CCellContext
{
public:
    using ModuleNameOf = std::function<QString()>;
    CCellContext(const CLiveCellTable& cells, Velmo::CSmartVideoWnd* pGrid, const CLiveServices& services,
                 ModuleNameOf fnModuleName);

    // The record of a cell, or null.
    WndChannel_Info_t* Cell(int nWnd) const;
    // The record whose preview reports this handle now, or null.
    WndChannel_Info_t* ByHandle(int nObjectHandle) const;
    int Resolve(int nWnd) const;
    int ResolvePointed(int nWnd) const;

    const CLiveCellTable& Cells() const { return m_cells; }
    Velmo::CSmartVideoWnd* Grid() const { return m_pGrid; }
    const CLiveServices& Services() const { return m_services; }
    QString ModuleName() const { return m_fnModuleName ? m_fnModuleName() : QString(); }
    // A text notice in the client's notice area.
    void Notice(const QString& strText) const;

private:
    const CLiveCellTable& m_cells;
    Velmo::CSmartVideoWnd* m_pGrid;
    const CLiveServices& m_services;
    ModuleNameOf m_fnModuleName;
};

} // namespace Lvw
