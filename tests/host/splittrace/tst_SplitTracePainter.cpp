// The split-trace picture the host's player shows: panorama and crops in the arrangement of each mode.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "lumora/CSplitTracePainter.h"

namespace {

using Lumora::CSplitTracePainter;
using Lumora::SplitTraceRegion;

// A picture of four coloured quadrants, so a crop shows which part of the picture it came from.
QImage Quadrants(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, nWidth / 2, nHeight / 2, Qt::red);
    painter.fillRect(nWidth / 2, 0, nWidth - nWidth / 2, nHeight / 2, Qt::green);
    painter.fillRect(0, nHeight / 2, nWidth / 2, nHeight - nHeight / 2, Qt::blue);
    painter.fillRect(nWidth / 2, nHeight / 2, nWidth - nWidth / 2, nHeight - nHeight / 2, Qt::yellow);
    return image;
}

SplitTraceRegion Region(int nLeft, int nTop, int nRight, int nBottom)
{
    SplitTraceRegion region;
    region.nLeft = nLeft;
    region.nTop = nTop;
    region.nRight = nRight;
    region.nBottom = nBottom;
    return region;
}

QRgb CentreOf(const QImage& image, const QRect& rcArea)
{
    return image.pixel(rcArea.center());
}

TEST(SplitTracePainter, EachDetailWindowShowsItsRegion)
{
    // Picture 1920 x 1080 decoded at half size: regions are scaled with the picture.
    const QImage picture = Quadrants(960, 540);
    const QSize pictureSize(1920, 1080);
    // One region per quadrant colour, repeated.
    const SplitTraceRegion aRegion[] = {Region(100, 100, 500, 400),  Region(1200, 100, 1700, 400),
                                        Region(100, 700, 500, 1000), Region(1200, 700, 1700, 1000),
                                        Region(100, 100, 200, 200),  Region(1800, 900, 1900, 1000)};
    const QRgb aColour[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0), qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(255, 0, 0), qRgb(255, 255, 0)};
    for (int nMode : {1, 2, 4, 5}) {
        CSplitTracePainter painter;
        ASSERT_EQ(painter.SetMode(nMode), 0);
        ASSERT_EQ(painter.SetRegions(aRegion, 6), 0);
        const QImage out = painter.Paint(picture, pictureSize);
        ASSERT_EQ(out.size(), picture.size()) << nMode;
        for (int i = 0; i < CSplitTracePainter::RegionCount(nMode); ++i)
            EXPECT_EQ(CentreOf(out, CSplitTracePainter::Area(nMode, i + 1, out.size())), aColour[i])
                << "mode " << nMode << " window " << i;
        // The panorama is the whole picture, squeezed into its area: its quadrants keep their colours.
        const QRect rcPanorama = CSplitTracePainter::Area(nMode, 0, out.size());
        EXPECT_EQ(out.pixel(rcPanorama.topLeft() + QPoint(2, 2)), qRgb(255, 0, 0)) << nMode;
        EXPECT_EQ(out.pixel(rcPanorama.bottomRight() - QPoint(2, 2)), qRgb(255, 255, 0)) << nMode;
    }
}

TEST(SplitTracePainter, RegionsOutsideThePictureLeaveTheirWindowBlack)
{
    const QImage picture = Quadrants(640, 360);
    CSplitTracePainter painter;
    ASSERT_EQ(painter.SetMode(1), 0);
    const SplitTraceRegion aRegion[] = {Region(700, 400, 900, 500), Region(-50, -50, -10, -10),
                                        Region(300, 100, 300, 200)};
    ASSERT_EQ(painter.SetRegions(aRegion, 3), 0);
    const QImage out = painter.Paint(picture, picture.size());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(CentreOf(out, CSplitTracePainter::Area(1, i, out.size())), qRgb(0, 0, 0)) << i;

    // Mode 0 and unknown modes leave the picture alone.
    EXPECT_EQ(painter.SetMode(3), -1);
    EXPECT_EQ(painter.Mode(), 1);
    ASSERT_EQ(painter.SetMode(0), 0);
    EXPECT_EQ(painter.Paint(picture, picture.size()), picture);
    EXPECT_EQ(painter.SetRegions(nullptr, 3), -1);
}

} // namespace
