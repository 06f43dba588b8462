#pragma once
#include <QMap>
#include <QPair>

#include "livevideo/ICellStreamListener.h"
#include <functional>

#include "livevideo/WndChannelInfo.h"

namespace Lvw {

class CLiveServices;

// The intelligent-video overlays of the live cells: whether a cell's preview draws the stream's rules
// (tripwires, regions) and detected objects (boxes with labels) over its pictures. The record keeps the
// cell's two flags; the preview does the drawing (SetIVSShowFlag). The local video configuration's one
// setting switches both when a stream's first data has been parsed.
//
// Return codes as the live window's: 0, -1 (cell out of range, not playing), -4 (no record or preview,
// no local configuration). Log lines under the live window's name. GUI thread only.
//
// It follows the cell's stream: the first data of a stream applies the local video configuration, and a
// cell reopened after a loss takes back the operator's own switches.
class CCellIvs : public ICellStreamListener
{
public:
    using RecordOf = std::function<WndChannel_Info_t*(int nWnd)>;
    using SelectedCell = std::function<int()>;

    CCellIvs(RecordOf recordOf, SelectedCell selectedCell, const CLiveServices& services);

    // Toggle the display of a playing cell's rules / objects (nWnd -1: the selected cell).
    int SetIvsRule(int nWnd);
    int SetIvsObj(int nWnd);
    // Set it (nShow 0 hidden, anything else shown; the record keeps nShow).
    int SwitchIvsRuleShow(int nWnd, int nShow);
    int SwitchIvsObjShow(int nWnd, int nShow);
    // Both displays from the local video configuration's setting.
    int ApplyIvsConfig(int nWnd);

    void OnStreamReopened(WndChannel_Info_t& info, const WndChannel_Info_t& stored) override;
    void OnFirstData(WndChannel_Info_t& info) override;
    void OnCellClosing(WndChannel_Info_t& info) override { m_mapPending.remove(info.nWndIndex); }

private:
    struct Kind_t;
    static const Kind_t s_rule;
    static const Kind_t s_object;

    int Toggle(int nWnd, const Kind_t& kind);
    int Switch(int nWnd, int nShow, const Kind_t& kind);

    RecordOf m_recordOf;
    SelectedCell m_selectedCell;
    const CLiveServices& m_services;
    QMap<int, QPair<int, int>> m_mapPending; // reopened cells: the operator's rule and object switches
};

} // namespace Lvw
