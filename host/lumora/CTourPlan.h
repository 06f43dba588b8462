#pragma once
#include <memory>
#include <vector>

#include "lumora/CPreviewTourParam.h"
#include "lumora/PreviewTourTypes.h"

namespace Lumora {

// What every step of a preview tour reports, worked out from its group (see CPreviewTourExternal for
// the meaning of the groups and their values). Plain rules without threads or clocks.
class CTourPlan
{
public:
    static constexpr int kMinIntervalSec = 1;
    static constexpr int kMaxIntervalSec = 3600;

    // An empty plan (IsValid() false).
    CTourPlan() = default;
    static CTourPlan ForChannels(const VideoGroup& group);
    static CTourPlan ForViews(const ViewGroup& group);

    // Something to show: cells and channels, or views.
    bool IsValid() const { return !m_vecPage.empty(); }
    int IntervalMs() const { return m_nIntervalMs; }
    // How many different steps the tour has before it repeats.
    size_t PageCount() const { return m_vecPage.size(); }
    // The notifications of step nStep (0 the first; any later step repeats the pages in turn), in the order
    // they are to be reported, for the tour with handle nObjectHandle. Empty when the step changes nothing.
    std::vector<std::shared_ptr<CPreviewTourParam>> Step(int nStep, int nObjectHandle) const;

    static int ClampIntervalSec(int nSeconds);

private:
    struct Page
    {
        std::map<int, TourCell_t> mapCell;
        std::string strCodeView; // view tours
        int nSplit = 0;          // view tours
    };

    std::vector<Page> m_vecPage;
    std::vector<int> m_vecWnd; // channel tours: the group's cells, in order
    bool m_bViews = false;
    int m_nIntervalMs = kMinIntervalSec * 1000;
};

} // namespace Lumora
