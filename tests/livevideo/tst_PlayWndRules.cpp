// The plain rules of the play window: fisheye frame numbering and the split-trace hit test, as tables.
#include <gtest/gtest.h>

#include "livevideo/CFishFrameMap.h"
#include "livevideo/CSplitTraceHitTest.h"

using Lvw::CFishFrameMap;
using Lvw::CSplitTraceHitTest;

namespace {

// One row of the split-trace hit-test table: the mode, a point inside a picture of nWidth by
// nHeight, and the sub-window index SubWnd must return. szName becomes the generated test's name,
// so each must be unique and made only of letters, digits and underscores.
struct HitCase
{
    const char* szName;
    int nMode;
    int nX;
    int nY;
    int nWidth;
    int nHeight;
    int nExpected;
};

class SplitTraceHitTest : public ::testing::TestWithParam<HitCase>
{};

TEST_P(SplitTraceHitTest, FindsTheSubWindow)
{
    const HitCase& c = GetParam();
    // SubWnd is static, so each row runs with no window and no shared state; mode 0 and the
    // unknown mode 3 both give 0, the main picture.
    EXPECT_EQ(CSplitTraceHitTest::SubWnd(c.nMode, c.nX, c.nY, c.nWidth, c.nHeight), c.nExpected);
}

// The rows pin boundaries from both sides. In the quarters mode on 100 by 100, x = 50 gives 1 in
// the upper row (y = 10) but 2 in the lower row (y = 60), while y = 50 still counts as the upper
// row. In mode 2 on 300 by 300, x = 250 gives 1, 2 or 5 going down the right column, and (100,
// 250) falls to the main picture although (50, 250) and (150, 250) give 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Modes, SplitTraceHitTest,
    ::testing::Values(
        HitCase{"NoModeIsMain", 0, 10, 10, 100, 100, 0}, HitCase{"UnknownModeIsMain", 3, 90, 90, 100, 100, 0},
        // Four quarters: the vertical middle line belongs to the right half in the upper row only.
        HitCase{"QuartersUpperLeft", 1, 49, 10, 100, 100, 0},
        HitCase{"QuartersUpperMiddleLineIsRight", 1, 50, 10, 100, 100, 1},
        HitCase{"QuartersLowerMiddleLineIsLeft", 1, 50, 60, 100, 100, 2},
        HitCase{"QuartersLowerRight", 1, 60, 60, 100, 100, 3},
        HitCase{"QuartersHorizontalMiddleLineIsUpper", 1, 10, 50, 100, 100, 0},
        // One large picture with five small ones (300 x 300).
        HitCase{"FiveTopRight", 2, 250, 50, 300, 300, 1}, HitCase{"FiveTopLeftIsMain", 2, 100, 50, 300, 300, 0},
        HitCase{"FiveLeftEdgeIsMain", 2, 0, 50, 300, 300, 0}, HitCase{"FiveMiddleRight", 2, 250, 150, 300, 300, 2},
        HitCase{"FiveMiddleLeftIsMain", 2, 150, 150, 300, 300, 0}, HitCase{"FiveBottomLeft", 2, 50, 250, 300, 300, 3},
        HitCase{"FiveBottomMiddle", 2, 150, 250, 300, 300, 4}, HitCase{"FiveBottomRight", 2, 250, 250, 300, 300, 5},
        HitCase{"FiveBottomBoundaryIsMain", 2, 100, 250, 300, 300, 0},
        // Main picture below, one sub-window and two stacked ones above (1600 x 900).
        HitCase{"TwoBelowMainLineIsMainWhateverX", 4, 1500, 600, 1600, 900, 0},
        HitCase{"TwoMainLineItself", 4, 100, 525, 1600, 900, 0}, HitCase{"TwoLarge", 4, 930, 100, 1600, 900, 1},
        HitCase{"TwoUpperRight", 4, 1000, 225, 1600, 900, 2}, HitCase{"TwoLowerRight", 4, 1000, 300, 1600, 900, 3},
        // Main picture below two rows of three (900 x 900).
        HitCase{"SixMain", 5, 100, 600, 900, 900, 0}, HitCase{"SixUpperLeft", 5, 100, 100, 900, 900, 1},
        HitCase{"SixUpperMiddleStartsAtThird", 5, 300, 100, 900, 900, 2},
        HitCase{"SixUpperRight", 5, 700, 225, 900, 900, 3}, HitCase{"SixRightEdgeIsMain", 5, 900, 100, 900, 900, 0},
        HitCase{"SixLowerLeft", 5, 100, 300, 900, 900, 4}, HitCase{"SixLowerMiddle", 5, 400, 300, 900, 900, 5},
        HitCase{"SixLowerRight", 5, 800, 300, 900, 900, 6}),
    [](const ::testing::TestParamInfo<HitCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// One row of the frame-numbering table: a fisheye show mode, the frame number as the screen has
// it, and the number TranslateFrame hands to the correction.
struct FrameCase
{
    int nShowMode;
    int nFrame;
    int nExpected;
};

class FishFrameTranslation : public ::testing::TestWithParam<FrameCase>
{};

TEST_P(FishFrameTranslation, NumbersTheFrameForTheCorrection)
{
    const FrameCase& c = GetParam();
    EXPECT_EQ(CFishFrameMap::TranslateFrame(c.nShowMode, c.nFrame), c.nExpected)
        << "show mode " << c.nShowMode << ", frame " << c.nFrame;
}

// Only some show modes renumber: in mode 4 frame 0 becomes 1 and frames 1 and 3 become 0, in mode
// 12 frame 0 becomes 6 and frame 6 becomes 5, while modes 0 and 7 and frames 5 and 8 of mode 14
// pass unchanged. The play-window gesture tests expect these same numbers, for example show mode
// 12, frame 0 giving frame 6.
INSTANTIATE_TEST_SUITE_P(ShowModes, FishFrameTranslation,
                         ::testing::Values(FrameCase{4, 0, 1}, FrameCase{4, 1, 0}, FrameCase{4, 3, 0},
                                           FrameCase{5, 2, 1}, FrameCase{5, 1, 0}, FrameCase{5, 0, 0},
                                           FrameCase{5, 3, 3}, FrameCase{12, 0, 6}, FrameCase{12, 1, 0},
                                           FrameCase{12, 6, 5}, FrameCase{13, 0, 4}, FrameCase{13, 1, 0},
                                           FrameCase{13, 4, 3}, FrameCase{14, 5, 5}, FrameCase{14, 8, 8},
                                           FrameCase{0, 3, 3}, FrameCase{7, 2, 2}));

TEST(FishFrameMap, FrameCountAndRequestFlagByShowMode)
{
    // Both tables are indexed by show mode, so each needs exactly 16 entries for the loop over
    // modes 0 to 15; entry 12 of the count, 6, is also how many hit tests the play-window test
    // expects for show mode 12.
    const int arrCount[] = {-1, -1, 0, 0, 1, 0, 2, 3, 3, 2, 4, 4, 6, 8, 8, -1};
    const int arrFlag[] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0};
    for (int nMode = 0; nMode < 16; ++nMode) {
        EXPECT_EQ(CFishFrameMap::FrameCount(nMode), arrCount[nMode]) << "show mode " << nMode;
        EXPECT_EQ(CFishFrameMap::RequestModeFlag(nMode), arrFlag[nMode]) << "show mode " << nMode;
    }
}

} // namespace
