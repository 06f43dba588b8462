// Digital zoom: the level table, the rectangle arithmetic of a wheel step and a drag, and the zoom object's
// rules (the pointer must be over the cell, the levels end, a drag keeps inside the picture), against a
// preview that records the regions it is told to show.
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QWidget>

#include "RecordingServices.h"
#include "livevideo/CDigitalZoomMgr.h"

using Fakes::CFakePreview;
using Fakes::CFakePreviewManager;
using Fakes::CJournal;
using Lvw::CDigitalZoomMgr;

namespace {

QRect Coords(int nLeft, int nTop, int nRight, int nBottom)
{
    QRect rc;
    rc.setCoords(nLeft, nTop, nRight, nBottom);
    return rc;
}

// A playing preview of a picture of a given size that keeps every region it was told to show.
class CRegionPreview : public CFakePreview
{
public:
    CRegionPreview(CFakePreviewManager& manager, int nWidth, int nHeight)
        : CFakePreview(manager, 1)
        , m_nWidth(nWidth)
        , m_nHeight(nHeight)
    {
    }
    int SetDisplayRegion(const Lumora::DisplayRegion& region, Lumora::NativeHandle, bool bEnable) override
    {
        // A switched-off region shows the whole picture: kept as an empty rectangle.
        m_vecRegion.push_back(bEnable ? Coords(region.left, region.top, region.right, region.bottom) : QRect());
        return 0;
    }
    bool GetPictureSize(int& nWidth, int& nHeight) const override
    {
        nWidth = m_nWidth;
        nHeight = m_nHeight;
        return m_nWidth >= 0;
    }
    int m_nWidth;
    int m_nHeight;
    std::vector<QRect> m_vecRegion;
};

TEST(ZoomLevels, TableOfAPicture)
{
    const CDigitalZoomMgr::LevelTable mapFull = CDigitalZoomMgr::BuildLevels(1920, 1080);
    ASSERT_EQ(mapFull.size(), 10u);
    EXPECT_EQ(mapFull.at(0), Coords(0, 0, 1920, 1080));
    EXPECT_EQ(mapFull.at(1), Coords(0, 0, 1728, 972));
    EXPECT_EQ(mapFull.at(9), Coords(0, 0, 192, 108));

    // Building stops after the first width that repeats the one before.
    const CDigitalZoomMgr::LevelTable mapNarrow = CDigitalZoomMgr::BuildLevels(5, 100);
    ASSERT_EQ(mapNarrow.size(), 3u);
    EXPECT_EQ(mapNarrow.at(0).right(), 5);
    EXPECT_EQ(mapNarrow.at(1).right(), 4);
    EXPECT_EQ(mapNarrow.at(2).right(), 4);
}

// A step inward keeps the picture point under the pointer where it was in the cell, wherever the pointer is.
TEST(ZoomLevels, InwardStepKeepsThePointUnderThePointer)
{
    const QRect rcCell(10, 20, 640, 360); // in the parent
    const QRect rcWhole = Coords(0, 0, 1920, 1080);
    const QRect rcLevel1 = CDigitalZoomMgr::BuildLevels(1920, 1080).at(1);
    for (const QPoint& pt : {QPoint(10, 20), QPoint(330, 200), QPoint(649, 379), QPoint(100, 300)}) {
        const QRect rc = CDigitalZoomMgr::ZoomInRect(rcWhole, rcLevel1, rcCell, pt);
        EXPECT_EQ(rc.width(), rcLevel1.width());
        EXPECT_EQ(rc.height(), rcLevel1.height());
        const double fx = double(pt.x() - rcCell.left()) / (rcCell.width() - 1);
        const double fy = double(pt.y() - rcCell.top()) / (rcCell.height() - 1);
        const double dBefore = rcWhole.left() + fx * (rcWhole.width() - 1);
        const double dAfter = rc.left() + fx * (rc.width() - 1);
        EXPECT_NEAR(dBefore, dAfter, 1.0) << pt.x();
        EXPECT_NEAR(rcWhole.top() + fy * (rcWhole.height() - 1), rc.top() + fy * (rc.height() - 1), 1.0) << pt.y();
        EXPECT_GE(rc.left(), 0);
        EXPECT_LE(rc.right(), 1920);
    }
}

struct MoveCase
{
    const char* szName;
    QPoint ptFrom;
    QPoint ptTo;
    QRect rcExpected;
};

// The part shown at level 5 of a 1000x500 picture, dragged across a 500x250 cell.
class ZoomMove : public ::testing::TestWithParam<MoveCase>
{};

TEST_P(ZoomMove, StaysInsideThePicture)
{
    const MoveCase& c = GetParam();
    const QRect rcCurrent = Coords(250, 125, 750, 375);
    EXPECT_EQ(CDigitalZoomMgr::MoveRect(rcCurrent, QSize(500, 250), c.ptFrom.x(), c.ptFrom.y(), c.ptTo.x(), c.ptTo.y(),
                                        1000, 500),
              c.rcExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ZoomMove,
    ::testing::Values(MoveCase{"Still", {100, 100}, {100, 100}, Coords(250, 125, 750, 375)},
                      // Dragging left shows more of the right side; the part is as wide as the cell here.
                      MoveCase{"Left", {200, 100}, {150, 100}, Coords(300, 125, 800, 375)},
                      MoveCase{"Right", {150, 100}, {200, 100}, Coords(200, 125, 700, 375)},
                      MoveCase{"PastTheRightEdge", {499, 100}, {0, 100}, Coords(500, 125, 1000, 375)},
                      MoveCase{"PastTheLeftEdge", {0, 100}, {499, 100}, Coords(0, 125, 500, 375)},
                      MoveCase{"PastTheBottom", {100, 249}, {100, 0}, Coords(250, 250, 750, 500)},
                      MoveCase{"PastTheTop", {100, 0}, {100, 249}, Coords(250, 0, 750, 250)}),
    [](const ::testing::TestParamInfo<MoveCase>& caseInfo) { return caseInfo.param.szName; });

// The zoom object over a real cell widget, with the pointer where a test puts it.
class DigitalZoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(800, 600);
        m_pCell = new QWidget(&m_parent);
        m_pCell->setGeometry(100, 50, 640, 360);
        m_zoom.SetCursorSource([this] { return m_parent.mapToGlobal(m_ptPointer); });
        ASSERT_EQ(m_zoom.AddPreview(m_pCell, &m_preview), 0);
    }

    QWidget m_parent;
    QWidget* m_pCell = nullptr;
    QPoint m_ptPointer{420, 230};
    CJournal m_journal;
    CFakePreviewManager m_manager{m_journal};
    CRegionPreview m_preview{m_manager, 1920, 1080};
    CDigitalZoomMgr m_zoom;
};

TEST_F(DigitalZoomTest, AddingTwiceOrANullHandleIsRefused)
{
    EXPECT_EQ(m_zoom.AddPreview(m_pCell, &m_preview), -1);
    EXPECT_EQ(m_zoom.AddPreview(nullptr, &m_preview), -1);
    EXPECT_EQ(m_zoom.Remove(m_pCell), 0);
    EXPECT_EQ(m_zoom.Remove(m_pCell), -1);
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), -1);
    EXPECT_EQ(m_zoom.Move(m_pCell, 1, 2, 3, 4), -1);
    EXPECT_EQ(m_zoom.ApplyMove(m_pCell, 1, 2, 3, 4), -1);
}

TEST_F(DigitalZoomTest, TenStepsInReachTheDeepestLevelAndStayThere)
{
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), i);
    const size_t nApplied = m_preview.m_vecRegion.size();
    EXPECT_EQ(nApplied, 9u);
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), 9);
    EXPECT_EQ(m_preview.m_vecRegion.size(), nApplied) << "a step beyond the deepest level applies nothing";
    const QRect rcDeep = m_preview.m_vecRegion.back();
    EXPECT_EQ(rcDeep.width(), 193);
    EXPECT_EQ(rcDeep.height(), 109);
    EXPECT_TRUE(Coords(0, 0, 1920, 1080).contains(rcDeep));
}

TEST_F(DigitalZoomTest, StepsBackOutShowTheWholePictureAgain)
{
    m_zoom.Zoom(m_pCell, 1);
    m_zoom.Zoom(m_pCell, 1);
    m_ptPointer = QPoint(700, 60); // outward steps elsewhere still end on the whole picture
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 0), 1);
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 0), 0);
    EXPECT_EQ(m_preview.m_vecRegion.back(), Coords(0, 0, 1920, 1080));
    const size_t nApplied = m_preview.m_vecRegion.size();
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 0), 0);
    EXPECT_EQ(m_preview.m_vecRegion.size(), nApplied);
}

TEST_F(DigitalZoomTest, PointerOutsideTheCellChangesNothing)
{
    m_ptPointer = QPoint(20, 20);
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), -1);
    EXPECT_EQ(m_zoom.GetLevel(m_pCell), 0);
    EXPECT_TRUE(m_preview.m_vecRegion.empty());
}

TEST_F(DigitalZoomTest, UnreadablePictureSizeIsRefused)
{
    m_preview.m_nWidth = -1;
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), -1);
    EXPECT_EQ(m_zoom.Move(m_pCell, 0, 0, 10, 10), -1);
    m_preview.m_nWidth = 0;
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), -1);
}

TEST_F(DigitalZoomTest, ADragAtLevelZeroKeepsTheWholePicture)
{
    m_zoom.Zoom(m_pCell, 1);
    m_zoom.Zoom(m_pCell, 0);
    EXPECT_EQ(m_zoom.Move(m_pCell, 300, 200, 100, 100), 0);
    EXPECT_EQ(m_preview.m_vecRegion.back(), Coords(0, 0, 1920, 1080));
    EXPECT_EQ(m_zoom.ApplyMove(m_pCell, 300, 200, 100, 100), -1);
}

TEST_F(DigitalZoomTest, ADragMovesTheMagnifiedPartAndItsEndKeepsIt)
{
    m_zoom.Zoom(m_pCell, 1);
    m_zoom.Zoom(m_pCell, 1);
    const QRect rcZoomed = m_zoom.GetCurrentRect(m_pCell);
    EXPECT_EQ(m_zoom.Move(m_pCell, 300, 200, 240, 200), 0);
    const QRect rcMoved = m_preview.m_vecRegion.back();
    EXPECT_GT(rcMoved.left(), rcZoomed.left()) << "dragging left shows more of the right side";
    EXPECT_EQ(rcMoved.size(), rcZoomed.size());
    EXPECT_EQ(m_zoom.GetCurrentRect(m_pCell), rcZoomed) << "the current part changes only when the drag ends";
    EXPECT_EQ(m_zoom.ApplyMove(m_pCell, 1, 1, 1, 1), -1);
    EXPECT_EQ(m_zoom.GetCurrentRect(m_pCell), rcZoomed);
    EXPECT_EQ(m_zoom.ApplyMove(m_pCell, 300, 200, 240, 200), 0);
    EXPECT_EQ(m_zoom.GetCurrentRect(m_pCell), rcMoved);
}

// A press and release without movement after a wheel step keeps the view, not one of an earlier level.
TEST_F(DigitalZoomTest, ADragEndWithoutMovementKeepsTheCurrentView)
{
    m_zoom.Zoom(m_pCell, 1);
    m_zoom.Move(m_pCell, 300, 200, 290, 200);
    m_zoom.ApplyMove(m_pCell, 300, 200, 290, 200);
    m_zoom.Zoom(m_pCell, 1);
    const QRect rcLevel2 = m_zoom.GetCurrentRect(m_pCell);
    EXPECT_EQ(m_zoom.ApplyMove(m_pCell, 300, 200, 300, 200), 0);
    EXPECT_EQ(m_zoom.GetCurrentRect(m_pCell), rcLevel2);
}

TEST_F(DigitalZoomTest, ANewStreamStartsUnzoomedWithTheNewPictureSize)
{
    m_zoom.Zoom(m_pCell, 1);
    m_zoom.Remove(m_pCell);
    // The crop of the ended stream is gone: the player shows the whole picture again.
    ASSERT_FALSE(m_preview.m_vecRegion.empty());
    EXPECT_TRUE(m_preview.m_vecRegion.back().isNull());
    m_preview.m_nWidth = 1280;
    m_preview.m_nHeight = 720;
    m_zoom.AddPreview(m_pCell, &m_preview);
    EXPECT_EQ(m_zoom.GetLevel(m_pCell), 0);
    EXPECT_EQ(m_zoom.Zoom(m_pCell, 1), 1);
    EXPECT_EQ(m_preview.m_vecRegion.back().width(), 1280 * 9 / 10 + 1);
}

} // namespace
