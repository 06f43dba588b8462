/*
 * Turns a channel group or a view group into a list of pages and reports, for each tour step, the
 * notifications that move from the previous page to the step's page. ForChannels cuts the channel
 * list into pages of as many channels as the group has cells, and ForViews makes one page per
 * view. Step reads only the built plan, and the step number is taken modulo the page count.
 */
#include "lumora/CTourPlan.h"

#include <algorithm>

namespace Lumora {

namespace {

int StreamTypeOf(int nValue)
{
    // Stream types outside 1..3 fall back to 1.
    return nValue >= 1 && nValue <= 3 ? nValue : 1;
}

} // namespace

int CTourPlan::ClampIntervalSec(int nSeconds)
{
    return std::min(std::max(nSeconds, kMinIntervalSec), kMaxIntervalSec);
}

CTourPlan CTourPlan::ForChannels(const VideoGroup& group)
{
    CTourPlan plan;
    plan.m_nIntervalMs = ClampIntervalSec(group.nValueA) * 1000;
    plan.m_vecWnd = group.vecWnd;
    const size_t nCells = group.vecWnd.size();
    const size_t nChannels = group.vecChannelId.size();
    if (nCells == 0 || nChannels == 0)
        return plan;
    const int nStreamType = StreamTypeOf(group.nValueB);
    // 3 cells and 7 channels give three pages: channels 0–2, 3–5, then channel 6 alone in the
    // first cell.
    for (size_t nFirst = 0; nFirst < nChannels; nFirst += nCells) {
        Page page;
        for (size_t i = 0; i < nCells && nFirst + i < nChannels; ++i)
            page.mapCell[group.vecWnd[i]] = TourCell_t{group.vecChannelId[nFirst + i], nStreamType};
        plan.m_vecPage.push_back(std::move(page));
    }
    return plan;
}

CTourPlan CTourPlan::ForViews(const ViewGroup& group)
{
    CTourPlan plan;
    plan.m_bViews = true;
    plan.m_nIntervalMs = ClampIntervalSec(group.nValue) * 1000;
    for (const TourView_t& view : group.vecView) {
        Page page;
        page.mapCell = view.mapCell;
        page.strCodeView = view.strCode;
        page.nSplit = view.nSplit;
        plan.m_vecPage.push_back(std::move(page));
    }
    return plan;
}

std::vector<std::shared_ptr<CPreviewTourParam>> CTourPlan::Step(int nStep, int nObjectHandle) const
{
    std::vector<std::shared_ptr<CPreviewTourParam>> vecParam;
    if (m_vecPage.empty() || nStep < 0)
        return vecParam;
    const size_t nPages = m_vecPage.size();
    // Step 5 of a three-page tour shows page 2, and its previous page is page 1.
    const Page& page = m_vecPage[static_cast<size_t>(nStep) % nPages];
    const auto make = [&](int nEventType) {
        auto pParam = std::make_shared<CPreviewTourParam>(nEventType, nObjectHandle);
        pParam->SetStep(nStep);
        pParam->SetCodeView(page.strCodeView);
        pParam->SetSplit(page.nSplit);
        return pParam;
    };
    if (nStep == 0) {
        auto pOpen = make(CPreviewTourParam::Event_OpenWnd);
        pOpen->SetWndInfo(page.mapCell);
        vecParam.push_back(pOpen);
        return vecParam;
    }
    // A tour of one page has shown it all at its first step.
    if (nPages == 1)
        return vecParam;
    const Page& previous = m_vecPage[static_cast<size_t>(nStep - 1) % nPages];

    // A channel tour over one cell changes that cell.
    if (!m_bViews && m_vecWnd.size() == 1) {
        const int nWnd = m_vecWnd.front();
        Lvw::Change_WndInfo_t change;
        change.nWnd = nWnd;
        change.strOldChannelId = previous.mapCell.at(nWnd).strChannelId;
        change.strNewChannelId = page.mapCell.at(nWnd).strChannelId;
        change.nStreamType = page.mapCell.at(nWnd).nStreamType;
        auto pChange = make(CPreviewTourParam::Event_ChangeWnd);
        pChange->SetChangeWndInfo(change);
        vecParam.push_back(pChange);
        return vecParam;
    }

    std::vector<int> vecClose;
    // Cells that held a channel on the previous page but have none now, such as the last, short
    // page of a channel tour, are closed before the new page opens.
    for (const auto& cell : previous.mapCell) {
        if (page.mapCell.count(cell.first) == 0)
            vecClose.push_back(cell.first);
    }
    if (!vecClose.empty()) {
        auto pClose = make(CPreviewTourParam::Event_CloseWnd);
        pClose->SetWndSerialNo(vecClose);
        pClose->SetWakeup(true);
        vecParam.push_back(pClose);
    }
    // Every cell of the page is reported again, including cells that stay open, so a multi-cell
    // step always ends with the full layout.
    auto pOpen = make(CPreviewTourParam::Event_OpenWnd);
    pOpen->SetWndInfo(page.mapCell);
    vecParam.push_back(pOpen);
    return vecParam;
}

} // namespace Lumora
