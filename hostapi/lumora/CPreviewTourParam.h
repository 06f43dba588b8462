#pragma once
#include <map>
#include <string>
#include <vector>

#include "lumora/PreviewTourTypes.h"
#include "orvex/BaseParam.h"

namespace Lumora {

// A step of a preview tour, handed to the tour's observers (business 27) on the tour's own thread.
// Observers find the tour by GetObjectHandle().
class CPreviewTourParam : public Orvex::BaseParam
{
public:
    enum EventType
    {
        Event_CloseWnd = 0,  // close the cells GetWndSerialNo(); GetWakeup(): a later step fills them again
        Event_ChangeWnd = 1, // one cell changes its channel: GetChangeWndInfo()
        Event_OpenWnd = 2,   // open the channels GetWndInfo() (cell -> channel) in their cells
    };

    CPreviewTourParam(int nEventType, int nObjectHandle)
        : Orvex::BaseParam(Orvex::Business_PreviewTour, nEventType, 0)
        , m_nObjectHandle(nObjectHandle)
    {
    }

    int GetObjectHandle() const { return m_nObjectHandle; }
    const std::vector<int>& GetWndSerialNo() const { return m_vecWnd; }
    // The view the step shows (view tours; empty for channel tours).
    const std::string& GetCodeView() const { return m_strCodeView; }
    bool GetWakeup() const { return m_bWakeup; }
    const Lvw::Change_WndInfo_t& GetChangeWndInfo() const { return m_change; }
    const std::map<int, TourCell_t>& GetWndInfo() const { return m_mapWnd; }
    // The number of the step (0 for the first), for logs and tests.
    int GetStep() const { return m_nStep; }
    // View tours: the division the view is shown in (0 for channel tours).
    int GetSplit() const { return m_nSplit; }

    void SetWndSerialNo(std::vector<int> vecWnd) { m_vecWnd = std::move(vecWnd); }
    void SetCodeView(const std::string& strCode) { m_strCodeView = strCode; }
    void SetWakeup(bool bWakeup) { m_bWakeup = bWakeup; }
    void SetChangeWndInfo(const Lvw::Change_WndInfo_t& change) { m_change = change; }
    void SetWndInfo(std::map<int, TourCell_t> mapWnd) { m_mapWnd = std::move(mapWnd); }
    void SetStep(int nStep) { m_nStep = nStep; }
    void SetSplit(int nSplit) { m_nSplit = nSplit; }

private:
    int m_nObjectHandle;
    std::vector<int> m_vecWnd;
    std::string m_strCodeView;
    bool m_bWakeup = false;
    Lvw::Change_WndInfo_t m_change;
    std::map<int, TourCell_t> m_mapWnd;
    int m_nStep = 0;
    int m_nSplit = 0;
};

} // namespace Lumora
