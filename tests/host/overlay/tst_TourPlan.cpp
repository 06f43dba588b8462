// The steps a preview tour reports, worked out from its channel or view group.
#include <gtest/gtest.h>

#include <sstream>

#include "lumora/CTourPlan.h"

namespace {

using Lumora::CPreviewTourParam;
using Lumora::CTourPlan;

// A step's notifications as text: "open{0:A/1,1:B/1}", "close{1}w", "change{0:A>B/2}".
std::string Describe(const std::vector<std::shared_ptr<CPreviewTourParam>>& vecParam)
{
    // Builds a space-separated text with one token per notification, in the order Step returned
    // them. An empty vector gives "".
    std::ostringstream out;
    for (const auto& pParam : vecParam) {
        if (out.tellp() > 0)
            out << ' ';
        switch (pParam->GetEventType()) {
        case CPreviewTourParam::Event_OpenWnd: {
            // A view code is shown in brackets only when it is non-empty. Cells appear as
            // window:channel/stream.
            out << "open" << (pParam->GetCodeView().empty() ? "" : "[" + pParam->GetCodeView() + "]") << "{";
            bool bFirst = true;
            for (const auto& cell : pParam->GetWndInfo()) {
                out << (bFirst ? "" : ",") << cell.first << ':' << cell.second.strChannelId << '/'
                    << cell.second.nStreamType;
                bFirst = false;
            }
            out << '}';
            break;
        }
        case CPreviewTourParam::Event_CloseWnd: {
            out << "close{";
            for (size_t i = 0; i < pParam->GetWndSerialNo().size(); ++i)
                out << (i ? "," : "") << pParam->GetWndSerialNo()[i];
            // A trailing 'w' marks a close that carries the wakeup flag.
            out << '}' << (pParam->GetWakeup() ? "w" : "");
            break;
        }
        case CPreviewTourParam::Event_ChangeWnd: {
            const Lvw::Change_WndInfo_t& change = pParam->GetChangeWndInfo();
            out << "change{" << change.nWnd << ':' << change.strOldChannelId << '>' << change.strNewChannelId << '/'
                << change.nStreamType << '}';
            break;
        }
        // An unexpected event type shows as "?", so the string comparison fails visibly.
        default: out << "?"; break;
        }
    }
    return out.str();
}

// nValueA is the interval in seconds, as the interval cases below show. nValueB is the stream
// type.
Lumora::VideoGroup Channels(std::vector<int> vecWnd, std::vector<std::string> vecChannel, int nValueA, int nValueB)
{
    Lumora::VideoGroup group;
    group.vecWnd = std::move(vecWnd);
    group.vecChannelId = std::move(vecChannel);
    group.nValueA = nValueA;
    group.nValueB = nValueB;
    return group;
}

struct ChannelCase
{
    const char* szName;
    Lumora::VideoGroup group;
    // Entry i is the expected Describe text of Step(i), so steps past the page count check the
    // wrap-around.
    std::vector<std::string> vecStep; // steps 0, 1, 2, ...
};

TEST(TourPlan, ChannelGroupsRotateInPages)
{
    const ChannelCase cases[] = {
        {"two cells, three channels: the short last page closes the cell it leaves empty",
         Channels({0, 1}, {"A", "B", "C"}, 5, 2),
         {"open{0:A/2,1:B/2}", "close{1}w open{0:C/2}", "open{0:A/2,1:B/2}", "close{1}w open{0:C/2}"}},
        {"one cell: each step changes its channel",
         Channels({0}, {"A", "B", "C"}, 5, 1),
         {"open{0:A/1}", "change{0:A>B/1}", "change{0:B>C/1}", "change{0:C>A/1}"}},
        {"channels that fit on one page are opened once and stay",
         Channels({0, 1, 2, 3}, {"A", "B"}, 5, 1),
         {"open{0:A/1,1:B/1}", "", ""}},
        {"an unknown stream type plays the main stream",
         Channels({0}, {"A", "B"}, 5, 9),
         {"open{0:A/1}", "change{0:A>B/1}"}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const CTourPlan plan = CTourPlan::ForChannels(c.group);
        ASSERT_TRUE(plan.IsValid());
        for (size_t i = 0; i < c.vecStep.size(); ++i) {
            // 77 is an arbitrary handle; every notification must carry it and the preview-tour
            // business.
            const auto vecParam = plan.Step(static_cast<int>(i), 77);
            EXPECT_EQ(Describe(vecParam), c.vecStep[i]) << "step " << i;
            for (const auto& pParam : vecParam) {
                EXPECT_EQ(pParam->GetObjectHandle(), 77);
                EXPECT_EQ(pParam->GetBusiness(), Orvex::Business_PreviewTour);
            }
        }
    }
}

TEST(TourPlan, EmptyGroupsAndIntervals)
{
    EXPECT_FALSE(CTourPlan::ForChannels(Channels({}, {"A"}, 5, 1)).IsValid());
    EXPECT_FALSE(CTourPlan::ForChannels(Channels({0}, {}, 5, 1)).IsValid());
    EXPECT_FALSE(CTourPlan::ForViews(Lumora::ViewGroup()).IsValid());
    // A default-built plan has nothing to step through.
    EXPECT_TRUE(CTourPlan().Step(0, 1).empty());

    const struct
    {
        int nValue;
        int nMs;
    } intervals[] = {{-5, 1000}, {0, 1000}, {1, 1000}, {30, 30000}, {3600, 3600000}, {100000, 3600000}};
    for (const auto& c : intervals)
        EXPECT_EQ(CTourPlan::ForChannels(Channels({0}, {"A"}, c.nValue, 1)).IntervalMs(), c.nMs) << c.nValue;
}

TEST(TourPlan, ViewsReplaceEachOtherWithTheirCode)
{
    Lumora::ViewGroup group;
    group.nValue = 10;
    Lumora::TourView_t big;
    big.strCode = "V1";
    big.nSplit = 4;
    // Four cells with cell 2 left empty, and cell 1 on stream 2.
    big.mapCell = {{0, {"A", 1}}, {1, {"B", 2}}, {3, {"C", 1}}};
    Lumora::TourView_t small;
    small.strCode = "V2";
    small.nSplit = 1;
    small.mapCell = {{0, {"D", 1}}};
    group.vecView = {big, small};
    const CTourPlan plan = CTourPlan::ForViews(group);
    EXPECT_EQ(plan.IntervalMs(), 10000);
    EXPECT_EQ(Describe(plan.Step(0, 1)), "open[V1]{0:A/1,1:B/2,3:C/1}");
    // Going to the one-cell view closes cells 1 and 3, which V2 does not use, but not cell 0,
    // which V2 reopens with D.
    EXPECT_EQ(Describe(plan.Step(1, 1)), "close{1,3}w open[V2]{0:D/1}");
    EXPECT_EQ(Describe(plan.Step(2, 1)), "open[V1]{0:A/1,1:B/2,3:C/1}");
    // The open notification carries the split of the view it opens: 1 for V2.
    EXPECT_EQ(plan.Step(1, 1).back()->GetSplit(), 1);
}

} // namespace
