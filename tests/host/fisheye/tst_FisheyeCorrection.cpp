// The host's fisheye correction, checked on pixels: the simulator's lens films a flat scene, the
// correction turns it back. Also the stream's description, the layouts of every mount and mode, the
// rule that remap tables are built only on change, the gestures and the drawing object's notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>

#include "CSimFisheyeLens.h"
#include "CSimVideoScene.h"
#include "RecordingServices.h"
#include "lumora/CFisheyeHeader.h"
#include "velmo/CFisheyeCorrector.h"
#include "velmo/CFisheyeLayout.h"
#include "velmo/CFisheyeMap.h"
#include "velmo/CFisheyeRealizer.h"

using Velmo::CFisheyeCorrector;
using Velmo::CFisheyeLayout;
using Velmo::CFisheyeMap;
using Velmo::FisheyeControl_s;
using Velmo::FisheyeLens_s;
using Velmo::FisheyeTile_s;

namespace {

const double kPi = 3.14159265358979323846;
const QSize kPictureSize(1280, 720);

FisheyeLens_s LensOf(const PyrandelSim::CSimFisheyeLens& lens)
{
    FisheyeLens_s result;
    result.nRadius = lens.Radius();
    result.nCenterX = lens.CenterX();
    result.nCenterY = lens.CenterY();
    result.nFovCenti = PyrandelSim::CSimFisheyeLens::kFovCenti;
    result.nMount = 1;
    return result;
}

// A scene with some texture everywhere, so every corrected part shows something.
QImage TexturedScene()
{
    QImage scene(kPictureSize, QImage::Format_RGB32);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            scene.setPixel(x, y, qRgb(60 + x % 150, 60 + y % 150, 120));
    return scene;
}

QImage FisheyePicture(const QImage& scene)
{
    PyrandelSim::CSimFisheyeLens lens(scene.size());
    QImage picture;
    lens.Apply(scene, picture);
    return picture;
}

// The dark pixels of each column, as (x, mean y); columns without any are left out.
std::vector<QPointF> DarkCentres(const QImage& image, const QRect& rc)
{
    std::vector<QPointF> vecPoint;
    for (int x = rc.left(); x <= rc.right(); ++x) {
        double dSum = 0;
        int nCount = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
            const QRgb rgb = image.pixel(x, y);
            if (qMax(qRed(rgb), qMax(qGreen(rgb), qBlue(rgb))) < 30) { // the edge, not the lens's dark floor
                dSum += y;
                ++nCount;
            }
        }
        if (nCount > 0 && nCount < 20)
            vecPoint.emplace_back(x, dSum / nCount);
    }
    return vecPoint;
}

// The largest distance of the points from their least-squares line.
double LineDeviation(const std::vector<QPointF>& vecPoint)
{
    double dSx = 0, dSy = 0, dSxx = 0, dSxy = 0;
    for (const QPointF& pt : vecPoint) {
        dSx += pt.x();
        dSy += pt.y();
        dSxx += pt.x() * pt.x();
        dSxy += pt.x() * pt.y();
    }
    const double n = double(vecPoint.size());
    const double dSlope = (n * dSxy - dSx * dSy) / (n * dSxx - dSx * dSx);
    const double dIntercept = (dSy - dSlope * dSx) / n;
    double dMax = 0;
    for (const QPointF& pt : vecPoint)
        dMax = std::max(dMax, std::abs(pt.y() - (dSlope * pt.x() + dIntercept)) / std::sqrt(1 + dSlope * dSlope));
    return dMax;
}

double NonBlackShare(const QImage& image, const QRect& rc)
{
    int nLit = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x)
            nLit += (image.pixel(x, y) & 0xffffffu) != 0 ? 1 : 0;
    return double(nLit) / (rc.width() * rc.height());
}

QRect PixelRect(const QRectF& rcFraction, const QSize& size)
{
    return QRect(
        QPoint(int(std::lround(rcFraction.left() * size.width())), int(std::lround(rcFraction.top() * size.height()))),
        QPoint(int(std::lround(rcFraction.right() * size.width())) - 1,
               int(std::lround(rcFraction.bottom() * size.height())) - 1));
}

} // namespace

// ---- the stream's description ----

TEST(FisheyeHeader, ReadsValuesAndZeroesWhatIsOutOfRange)
{
    struct Case
    {
        const char* szHeader;
        bool bAsSent;
        int nRadius, nCenterX, nCenterY, nFov, nMount;
    };
    const Case cases[] = {
        {"350,640,360,18000,1", true, 350, 640, 360, 18000, 1},
        {" 350 , 640 ,360, 18000 ,2", true, 350, 640, 360, 18000, 2},
        {"0,0,0,0,0", true, 0, 0, 0, 0, 0},
        {"70000,640,360,18000,1", false, 0, 640, 360, 18000, 1}, // beyond 16 bits
        {"350,-640,360,18000,1", false, 350, 0, 360, 18000, 1},  // no signs
        {"350,640,360,99999,1", false, 350, 640, 360, 0, 1},     // more than a full turn
        {"350,640,360,18000,7", false, 350, 640, 360, 18000, 0}, // no such mount
        {"350,640", false, 350, 640, 0, 0, 0},
        {"abc,640,360,18000,1", false, 0, 640, 360, 18000, 1},
        {"350,640,360,18000,1,9", false, 350, 640, 360, 18000, 1},
        {"", false, 0, 0, 0, 0, 0},
        {"99999999999999999999,1,1,1,1", false, 0, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Lumora::CPreviewParam::FisheyeInfo_t info;
        std::string strProblem;
        EXPECT_EQ(Lumora::CFisheyeHeader::Parse(c.szHeader, info, strProblem), c.bAsSent) << c.szHeader;
        EXPECT_EQ(strProblem.empty(), c.bAsSent) << c.szHeader;
        EXPECT_EQ(info.nRadius, c.nRadius) << c.szHeader;
        EXPECT_EQ(info.nCenterX, c.nCenterX) << c.szHeader;
        EXPECT_EQ(info.nCenterY, c.nCenterY) << c.szHeader;
        EXPECT_EQ(info.nFovCenti, c.nFov) << c.szHeader;
        EXPECT_EQ(info.nMount, c.nMount) << c.szHeader;
    }
}

TEST(FisheyeHeader, SimulatorLensDescribesItsCircle)
{
    PyrandelSim::CSimFisheyeLens lens(kPictureSize);
    Lumora::CPreviewParam::FisheyeInfo_t info;
    std::string strProblem;
    ASSERT_TRUE(Lumora::CFisheyeHeader::Parse(lens.Header(), info, strProblem)) << strProblem;
    EXPECT_EQ(info.nCenterX, 640);
    EXPECT_EQ(info.nCenterY, 360);
    EXPECT_GT(info.nRadius, 300);
    EXPECT_LE(info.nRadius, 360);
    EXPECT_EQ(info.nMount, 1);
}

// ---- straight edges ----

TEST(FisheyeCorrection, StraightEdgeOfTheSceneIsStraightAgainInAView)
{
    // A dark straight edge that does not pass under the camera (such lines bend in the fisheye picture).
    QImage scene(kPictureSize, QImage::Format_RGB32);
    scene.fill(Qt::white);
    const QPointF ptFrom(300, 170), ptTo(1000, 250);
    {
        QPainter painter(&scene);
        painter.setPen(QPen(Qt::black, 4));
        painter.drawLine(ptFrom, ptTo);
    }
    PyrandelSim::CSimFisheyeLens lens(kPictureSize);
    QImage picture;
    lens.Apply(scene, picture);

    // In the fisheye picture the edge is bent.
    const QPointF ptA = lens.PicturePoint(ptFrom), ptB = lens.PicturePoint(ptTo);
    const QPointF ptBentMid = lens.PicturePoint((ptFrom + ptTo) / 2);
    const int nTop = int(std::min({ptA.y(), ptB.y(), ptBentMid.y()})) - 25;
    const int nBottom = int(std::max({ptA.y(), ptB.y(), ptBentMid.y()})) + 25;
    const QRect rcBent(QPoint(int(ptA.x()) + 5, nTop), QPoint(int(ptB.x()) - 5, nBottom));
    const std::vector<QPointF> vecBent = DarkCentres(picture, rcBent);
    ASSERT_GT(vecBent.size(), 100u);
    std::printf("edge deviation in the fisheye picture: %.2f px\n", LineDeviation(vecBent));
    EXPECT_GT(LineDeviation(vecBent), 6.0);

    // A view pointed at the edge's middle shows it straight, and in its middle.
    const QPointF ptMid = lens.PicturePoint((ptFrom + ptTo) / 2);
    const double dDx = ptMid.x() - lens.CenterX(), dDy = ptMid.y() - lens.CenterY();
    FisheyeTile_s view;
    view.nKind = FisheyeTile_s::Kind_Perspective;
    view.rcOutput = QRectF(0, 0, 1, 1);
    view.dPan = std::atan2(dDy, dDx) * 180 / kPi;
    view.dTilt = std::sqrt(dDx * dDx + dDy * dDy) / lens.Radius() * 90.0;
    view.dFov = 70;
    CFisheyeMap map;
    CFisheyeMap::Geometry geometry;
    geometry.sizeSource = kPictureSize;
    geometry.sizeOutput = QSize(640, 480);
    geometry.lens = LensOf(lens);
    geometry.nMount = 1;
    map.Build(geometry, {view});
    QImage corrected;
    ASSERT_TRUE(map.Apply(picture, corrected));
    const std::vector<QPointF> vecStraight = DarkCentres(corrected, QRect(20, 0, 600, 480));
    ASSERT_GT(vecStraight.size(), 400u);
    std::printf("edge deviation after correction: %.2f px over %zu columns\n", LineDeviation(vecStraight),
                vecStraight.size());
    EXPECT_LT(LineDeviation(vecStraight), 2.5); // resampling twice to whole pixels, a line 4 pixels wide
    double dMiddleY = -1;
    for (const QPointF& pt : vecStraight)
        if (int(pt.x()) == 320)
            dMiddleY = pt.y();
    EXPECT_NEAR(dMiddleY, 240, 4);
}

// ---- sampling ----

TEST(FisheyeMap, SamplesBetweenPixelsBilinearlyWhateverTheSourcesRowPadding)
{
    // Ramps of 4 levels a pixel, magnified four times by the original's tile: the levels between the
    // source pixels are blended, not repeated.
    const int nSide = 64;
    QImage packed(nSide, nSide, QImage::Format_RGB32);
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            packed.setPixel(x, y, qRgb(x * 4, y * 4, 200));
    FisheyeTile_s original;
    original.rcOutput = QRectF(0, 0, 1, 1);
    CFisheyeMap map;
    CFisheyeMap::Geometry geometry;
    geometry.sizeSource = packed.size();
    geometry.sizeOutput = QSize(nSide * 4, nSide * 4);
    geometry.lens.nRadius = nSide / 2;
    geometry.lens.nCenterX = nSide / 2;
    geometry.lens.nCenterY = nSide / 2;
    map.Build(geometry, {original});
    QImage out;
    ASSERT_TRUE(map.Apply(packed, out));
    int nChecked = 0;
    for (int j = 8; j < out.height() - 8; ++j) {
        for (int i = 8; i < out.width() - 8; ++i) {
            const double dX = (i + 0.5) / 4 - nSide / 2.0, dY = (j + 0.5) / 4 - nSide / 2.0;
            if (dX * dX + dY * dY > (nSide / 2.0 - 1) * (nSide / 2.0 - 1))
                continue; // the circle's rim
            // Output pixel i shows source x (i + 0.5) / 4; pixel centres lie at half pixels.
            const QRgb rgb = out.pixel(i, j);
            ASSERT_NEAR(qRed(rgb), i - 1.5, 1.0) << i << "," << j;
            ASSERT_NEAR(qGreen(rgb), j - 1.5, 1.0) << i << "," << j;
            ASSERT_EQ(qBlue(rgb), 200);
            ++nChecked;
        }
    }
    EXPECT_GT(nChecked, 30000);

    // The same picture in rows padded to a wider stride.
    const int nStride = nSide + 5;
    std::vector<QRgb> vecPadded(static_cast<size_t>(nStride) * nSide, 0xff00ff00u);
    for (int y = 0; y < nSide; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(packed.constScanLine(y)), nSide, vecPadded.data() + y * nStride);
    const QImage padded(reinterpret_cast<const uchar*>(vecPadded.data()), nSide, nSide, nStride * 4,
                        QImage::Format_RGB32);
    QImage outPadded;
    ASSERT_TRUE(map.Apply(padded, outPadded));
    EXPECT_EQ(outPadded, out);
}

// ---- standing people stay upright ----

namespace {

// A standing thing as the tests paint it: its upper half red (the head's side), its lower half blue.
void PaintStanding(QPainter& painter, const QRectF& rc)
{
    painter.fillRect(QRectF(rc.left(), rc.top(), rc.width(), rc.height() / 2), Qt::red);
    painter.fillRect(QRectF(rc.left(), rc.center().y(), rc.width(), rc.height() / 2), Qt::blue);
}

// The simulator's camera of this mount filming one standing thing on a grey ground: a wall camera films
// the room as a person sees it (the thing upright at ptWhere); a ceiling camera films the floor, and
// the thing stands on the floor point ptWhere, 0.55 of the camera's height tall.
QImage FilmStanding(const PyrandelSim::CSimFisheyeLens& lens, const QPointF& ptWhere)
{
    QImage scene(lens.Size(), QImage::Format_RGB32);
    scene.fill(qRgb(128, 128, 128));
    if (lens.Mount() == PyrandelSim::CSimFisheyeLens::kMountWall) {
        QPainter painter(&scene);
        PaintStanding(painter, QRectF(ptWhere.x() - 8, ptWhere.y() - 160, 16, 240));
    }
    QImage picture;
    lens.Apply(scene, picture);
    if (lens.Mount() == PyrandelSim::CSimFisheyeLens::kMountCeiling) {
        QPainter painter(&picture);
        painter.setTransform(lens.UprightTransform(ptWhere, lens.CameraHeight() * 0.55, 100));
        PaintStanding(painter, QRectF(-6, -100, 12, 100));
    }
    return picture;
}

struct Standing
{
    QPointF ptHead, ptFeet; // centres of the red and of the blue pixels
    int nRed = 0, nBlue = 0;
    double dBend = 0; // how far the rows' centres stray from their straight line, in pixels
};

Standing FindStanding(const QImage& image, const QRect& rc)
{
    Standing found;
    std::vector<QPointF> vecRowCentre; // (y, x): the line is near vertical
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        double dSum = 0;
        int nCount = 0;
        for (int x = rc.left(); x <= rc.right(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            const bool bRed = qRed(rgb) > 160 && qGreen(rgb) < 80 && qBlue(rgb) < 80;
            const bool bBlue = qBlue(rgb) > 160 && qRed(rgb) < 80 && qGreen(rgb) < 80;
            if (bRed) {
                found.ptHead += QPointF(x, y);
                ++found.nRed;
            }
            if (bBlue) {
                found.ptFeet += QPointF(x, y);
                ++found.nBlue;
            }
            if (bRed || bBlue) {
                dSum += x;
                ++nCount;
            }
        }
        if (nCount >= 3) // not the blends where the halves meet
            vecRowCentre.emplace_back(y, dSum / nCount);
    }
    if (found.nRed > 0)
        found.ptHead /= found.nRed;
    if (found.nBlue > 0)
        found.ptFeet /= found.nBlue;
    if (vecRowCentre.size() > 2)
        found.dBend = LineDeviation(vecRowCentre);
    return found;
}

FisheyeLens_s LensFromHeader(const PyrandelSim::CSimFisheyeLens& lens)
{
    Lumora::CPreviewParam::FisheyeInfo_t info;
    std::string strProblem;
    EXPECT_TRUE(Lumora::CFisheyeHeader::Parse(lens.Header(), info, strProblem)) << strProblem;
    FisheyeLens_s result;
    result.nRadius = info.nRadius;
    result.nCenterX = info.nCenterX;
    result.nCenterY = info.nCenterY;
    result.nFovCenti = info.nFovCenti;
    result.nMount = info.nMount;
    return result;
}

} // namespace

TEST(FisheyeCorrection, StandingPeopleAreUprightForTheMountTheCameraReports)
{
    // A ceiling camera sees a standing person along a radius of its circle, head outward; a wall camera
    // sees one upright. Corrected for the mount the camera's header reports, the person stands upright in
    // the panoramas and in the view pointed at them, head above feet.
    struct Case
    {
        int nMount;
        double dWhere; // ceiling: direction of the floor point from under the camera; wall: x off the centre
        int nShowMode;
        int nTile; // the frame that must show the person
    };
    const Case cases[] = {
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 0, 2, 0},
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 100, 2, 0},
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 225, 3, 0},
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 300, 5, 1},
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 120, 7, 0},
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 120, 7, 2},
        {PyrandelSim::CSimFisheyeLens::kMountCeiling, 240, 7, 3},
        {PyrandelSim::CSimFisheyeLens::kMountWall, 0, 2, 0},
        {PyrandelSim::CSimFisheyeLens::kMountWall, -300, 2, 0},
        {PyrandelSim::CSimFisheyeLens::kMountWall, 250, 7, 0},
        {PyrandelSim::CSimFisheyeLens::kMountWall, 0, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mount " << c.nMount << " at " << c.dWhere << " mode " << c.nShowMode
                                        << " frame " << c.nTile);
        const PyrandelSim::CSimFisheyeLens lens(kPictureSize, c.nMount);
        const QPointF ptCentre(kPictureSize.width() / 2.0, kPictureSize.height() / 2.0);
        const double dAngle = c.dWhere * kPi / 180;
        const QPointF ptWhere = c.nMount == PyrandelSim::CSimFisheyeLens::kMountWall
                                    ? ptCentre + QPointF(c.dWhere, 0)
                                    : ptCentre
                                          + lens.CameraHeight() * 1.3 * QPointF(std::cos(dAngle), std::sin(dAngle));
        const QImage picture = FilmStanding(lens, ptWhere);

        const FisheyeLens_s lensInfo = LensFromHeader(lens);
        ASSERT_EQ(lensInfo.nMount, c.nMount);
        CFisheyeCorrector corrector;
        corrector.SetLens(lensInfo);
        ASSERT_TRUE(corrector.SetMode(lensInfo.nMount, c.nShowMode));
        const QImage corrected = corrector.Filter(picture, kPictureSize);
        ASSERT_FALSE(corrected.isNull());
        const Standing found = FindStanding(corrected, PixelRect(corrector.GetTiles()[c.nTile].rcOutput, kPictureSize));
        ASSERT_GT(found.nRed, 40);
        ASSERT_GT(found.nBlue, 40);
        const double dRise = found.ptFeet.y() - found.ptHead.y();
        EXPECT_GT(dRise, 10.0) << "head above feet";
        EXPECT_LT(std::abs(found.ptFeet.x() - found.ptHead.x()), dRise * 0.02) << "standing straight";
        EXPECT_LT(found.dBend, 3.0) << "straight";
    }
}

TEST(FisheyeCorrection, SimulatedCameraShowsItsWalkersUprightInTheDemosLayout)
{
    // The simulator's fisheye channel films its walkers from the ceiling; corrected as the operator left
    // it (the mount its header reports, panorama over three views), every walker's warm face is above
    // their body in every frame.
    auto pLens = std::make_shared<PyrandelSim::CSimFisheyeLens>(kPictureSize);
    PyrandelSim::CSimVideoScene scene("1000002$1$0$0", QStringLiteral("Entrance B thermal"), kPictureSize);
    scene.SetFisheyeLens(pLens);
    const FisheyeLens_s lensInfo = LensFromHeader(*pLens);
    CFisheyeCorrector corrector;
    corrector.SetLens(lensInfo);
    ASSERT_TRUE(corrector.SetMode(lensInfo.nMount, 7));
    int nColumns = 0, nUpright = 0;
    for (const int64_t nTimeMs : {1700000000000LL, 1700000009000LL, 1700000021000LL}) {
        const QImage corrected = corrector.Filter(scene.Paint(nTimeMs, QStringLiteral("stamp")).copy(), kPictureSize);
        ASSERT_FALSE(corrected.isNull());
        for (const FisheyeTile_s& tile : corrector.GetTiles()) {
            const QRect rc = PixelRect(tile.rcOutput, kPictureSize);
            for (int x = rc.left(); x <= rc.right(); ++x) {
                double dFace = 0, dBody = 0;
                int nFace = 0, nBody = 0;
                for (int y = rc.top(); y <= rc.bottom(); ++y) {
                    const QRgb rgb = corrected.pixel(x, y);
                    if (qRed(rgb) > 220 && qGreen(rgb) > 130 && qBlue(rgb) < 120) { // skin, the warmest
                        dFace += y;
                        ++nFace;
                    } else if (qRed(rgb) > 190 && qGreen(rgb) > 45 && qGreen(rgb) < 100 && qBlue(rgb) < 90) {
                        dBody += y; // clothes and limbs (not the red of a fever's label)
                        ++nBody;
                    }
                }
                if (nFace >= 3 && nBody >= 3) {
                    ++nColumns;
                    nUpright += dFace / nFace < dBody / nBody ? 1 : 0;
                }
            }
        }
    }
    std::printf("columns through a walker: %d, face above body in %d\n", nColumns, nUpright);
    ASSERT_GT(nColumns, 30);
    EXPECT_GE(nUpright, nColumns * 95 / 100);
}

// ---- layouts of every mount and mode ----

TEST(FisheyeCorrection, EveryMountAndModeFillsEachOfItsFrames)
{
    const QImage picture = FisheyePicture(TexturedScene());
    PyrandelSim::CSimFisheyeLens lens(kPictureSize);
    for (int nMount = 1; nMount <= 3; ++nMount) {
        for (int nMode = 1; nMode <= 14; ++nMode) {
            SCOPED_TRACE(testing::Message() << "mount " << nMount << " mode " << nMode);
            CFisheyeCorrector corrector;
            corrector.SetLens(LensOf(lens));
            ASSERT_TRUE(corrector.SetMode(nMount, nMode));
            const QVector<FisheyeTile_s> vecTile = corrector.GetTiles();
            // The main frame and the views (the double panorama: its two halves).
            const int nExpected = nMode == 5 ? 2 : 1 + Common::FisheyeViewCount(nMode);
            ASSERT_EQ(vecTile.size(), nExpected);
            const QImage corrected = corrector.Filter(picture, kPictureSize);
            ASSERT_EQ(corrected.size(), kPictureSize);
            for (const FisheyeTile_s& tile : vecTile) {
                // The original shows its circle in the middle of its frame, black around it.
                const double dMin = tile.nKind == FisheyeTile_s::Kind_Original ? 0.15 : 0.3;
                EXPECT_GT(NonBlackShare(corrected, PixelRect(tile.rcOutput, kPictureSize)), dMin)
                    << "tile at " << tile.rcOutput.x() << "," << tile.rcOutput.y();
            }
        }
    }
    CFisheyeCorrector corrector;
    EXPECT_FALSE(corrector.SetMode(0, 2));
    EXPECT_FALSE(corrector.SetMode(1, 15));
    EXPECT_TRUE(corrector.Filter(picture, kPictureSize).isNull()); // no mode: the picture stays plain
}

TEST(FisheyeCorrection, GridFramesMatchTheCorrectionsNumbering)
{
    // The grid numbers the main frame 0; the correction numbers them its own way.
    struct Case
    {
        int nMode, nGrid, nCorrection;
    };
    const Case cases[] = {{4, 0, 1},  {4, 1, 0},  {5, 1, 0},  {5, 2, 1},  {12, 0, 6}, {12, 3, 2},
                          {13, 0, 4}, {13, 1, 0}, {13, 4, 3}, {14, 5, 5}, {7, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(CFisheyeLayout::GridToCorrection(c.nMode, c.nGrid), c.nCorrection) << c.nMode << "/" << c.nGrid;
        const QVector<FisheyeTile_s> vecTile = CFisheyeLayout::Tiles(1, c.nMode);
        EXPECT_EQ(vecTile[c.nCorrection].rcOutput, CFisheyeLayout::GridRects(c.nMode)[c.nGrid]);
    }
}

// ---- remap tables are built on change only ----

TEST(FisheyeCorrection, TableIsBuiltOnlyWhenSizeMountOrModeChange)
{
    const QImage picture = FisheyePicture(TexturedScene());
    PyrandelSim::CSimFisheyeLens lens(kPictureSize);
    CFisheyeCorrector corrector;
    corrector.SetLens(LensOf(lens));
    ASSERT_TRUE(corrector.SetMode(1, 7));
    const QImage first = corrector.Filter(picture, kPictureSize).copy();
    corrector.Filter(picture, kPictureSize);
    corrector.SetMode(1, 7); // the same again
    corrector.Filter(picture, kPictureSize);
    EXPECT_EQ(corrector.GetBuildCount(), 1);

    // Steering view 1 rebuilds that view alone: the panorama keeps its pixels.
    FisheyeControl_s pan;
    pan.nOperation = FisheyeControl_s::Op_PanRight;
    pan.nFrame = 1;
    pan.nValue = 20 * 128;
    ASSERT_TRUE(corrector.Control(pan));
    const QImage steered = corrector.Filter(picture, kPictureSize).copy();
    EXPECT_EQ(corrector.GetBuildCount(), 2);
    const QRect rcMain = PixelRect(corrector.GetTiles()[0].rcOutput, kPictureSize);
    const QRect rcView = PixelRect(corrector.GetTiles()[1].rcOutput, kPictureSize);
    EXPECT_EQ(steered.copy(rcMain), first.copy(rcMain));
    EXPECT_NE(steered.copy(rcView), first.copy(rcView));

    corrector.SetMode(2, 7);
    corrector.Filter(picture, kPictureSize);
    EXPECT_EQ(corrector.GetBuildCount(), 3);
    const QImage smaller = picture.scaled(640, 360);
    EXPECT_EQ(corrector.Filter(smaller, kPictureSize).size(), QSize(640, 360));
    EXPECT_EQ(corrector.GetBuildCount(), 4);
}

// ---- gestures ----

TEST(FisheyeCorrection, GesturesMoveAndZoomTheViews)
{
    PyrandelSim::CSimFisheyeLens lens(kPictureSize);
    CFisheyeCorrector corrector;
    corrector.SetLens(LensOf(lens));
    ASSERT_TRUE(corrector.SetMode(1, 8)); // original over three views
    corrector.SetCellSize(QSize(1280, 720));

    FisheyeControl_s position;
    position.nOperation = FisheyeControl_s::Op_GetPosition;
    position.nFrame = 2;
    ASSERT_TRUE(corrector.Control(position));
    EXPECT_EQ(position.nX, 1200); // 120 degrees
    EXPECT_EQ(position.nY, 550);

    // Turning: 10 degrees to the right, then a move to a position, then a zoom.
    FisheyeControl_s pan{FisheyeControl_s::Op_PanRight, 2, 10 * 128, 0, 0, 0};
    ASSERT_TRUE(corrector.Control(pan));
    EXPECT_DOUBLE_EQ(corrector.GetTiles()[2].dPan, 110.0);
    FisheyeControl_s move{FisheyeControl_s::Op_Move, 2, 0, 900, 400, 0};
    ASSERT_TRUE(corrector.Control(move));
    EXPECT_DOUBLE_EQ(corrector.GetTiles()[2].dPan, 90.0);
    EXPECT_DOUBLE_EQ(corrector.GetTiles()[2].dTilt, 40.0);
    FisheyeControl_s zoom{FisheyeControl_s::Op_ZoomIn, 2, 2, 0, 0, 0};
    ASSERT_TRUE(corrector.Control(zoom));
    EXPECT_NEAR(corrector.GetTiles()[2].dFov, 75 * 0.81, 1e-9);
    FisheyeControl_s tilt{FisheyeControl_s::Op_TiltUp, 2, 200 * 128, 0, 0, 0};
    ASSERT_TRUE(corrector.Control(tilt));
    EXPECT_DOUBLE_EQ(corrector.GetTiles()[2].dTilt, 85.0); // kept short of the horizon

    // Continuous moving turns the view a little with every picture until it is stopped.
    const QImage picture = FisheyePicture(TexturedScene());
    FisheyeControl_s drag{FisheyeControl_s::Op_Move, 1, FisheyeControl_s::kMoveContinuous, -100, 0, 0};
    ASSERT_TRUE(corrector.Control(drag));
    const double dBefore = corrector.GetTiles()[1].dPan;
    corrector.Filter(picture, kPictureSize);
    corrector.Filter(picture, kPictureSize);
    const double dMoved = corrector.GetTiles()[1].dPan;
    EXPECT_NEAR(dMoved - dBefore, 4.0, 1e-9);
    FisheyeControl_s stop{FisheyeControl_s::Op_Move, 1, FisheyeControl_s::kMoveContinuous, 0, 0, 0};
    ASSERT_TRUE(corrector.Control(stop));
    corrector.Filter(picture, kPictureSize);
    EXPECT_DOUBLE_EQ(corrector.GetTiles()[1].dPan, dMoved);

    FisheyeControl_s unknownFrame{FisheyeControl_s::Op_PanLeft, 9, 128, 0, 0, 0};
    EXPECT_FALSE(corrector.Control(unknownFrame));
    FisheyeControl_s unknownOperation{77, 1, 0, 0, 0, 0};
    EXPECT_FALSE(corrector.Control(unknownOperation));
}

TEST(FisheyeCorrection, HitTestFindsTheViewUnderThePointInTheOriginal)
{
    PyrandelSim::CSimFisheyeLens lens(kPictureSize);
    CFisheyeCorrector corrector;
    corrector.SetLens(LensOf(lens));
    ASSERT_TRUE(corrector.SetMode(1, 12)); // original over six views, original is frame 6
    const QSize sizeCell(1280, 720);
    corrector.SetCellSize(sizeCell);
    const QVector<FisheyeTile_s> vecTile = corrector.GetTiles();
    const QRect rcOriginal = PixelRect(vecTile[6].rcOutput, sizeCell);
    const double dSide = std::min(rcOriginal.width(), rcOriginal.height());
    // Where each view looks, as a point of the original in the cell.
    CFisheyeMap::Geometry geometry;
    geometry.lens = LensOf(lens);
    geometry.nMount = 1;
    for (int nView = 0; nView < 6; ++nView) {
        double forward[3], right[3], up[3];
        CFisheyeMap::ViewAxes(1, vecTile[nView], forward, right, up);
        QPointF ptSource;
        ASSERT_TRUE(CFisheyeMap::ProjectRay(geometry, forward[0], forward[1], forward[2], ptSource));
        const QPoint ptCell(int(rcOriginal.center().x() + (ptSource.x() - lens.CenterX()) / lens.Radius() * dSide / 2),
                            int(rcOriginal.center().y() + (ptSource.y() - lens.CenterY()) / lens.Radius() * dSide / 2));
        for (int nFrame = 0; nFrame < 6; ++nFrame) {
            FisheyeControl_s hit{FisheyeControl_s::Op_HitTest, nFrame, 0, ptCell.x(), ptCell.y(), 0};
            ASSERT_TRUE(corrector.Control(hit));
            EXPECT_EQ(hit.nResult, nFrame == nView ? 1 : 0) << "view " << nView << " frame " << nFrame;
        }
    }
    // Below the original, on the views themselves: no hit.
    FisheyeControl_s below{FisheyeControl_s::Op_HitTest, 0, 0, 100, 700, 0};
    ASSERT_TRUE(corrector.Control(below));
    EXPECT_EQ(below.nResult, 0);
}

// ---- the drawing object ----

TEST(FisheyeRealizer, StartsOnlyWithALensAndNotifiesItsStates)
{
    Fakes::CJournal journal;
    Fakes::CFakePreviewManager manager(journal);
    Lumora::CPreviewExternal* pPreview = manager.CreatePreview();
    const int nHandle = pPreview->GetObjectHandle() + 700000; // the realizer is process-wide
    Velmo::CFisheyeRealizer* pRealizer = Velmo::CFisheyeRealizer::Instance();
    QSignalSpy spy(pRealizer, SIGNAL(sgnNotifyFisheyeState(const Velmo::FisheyeParam_s&)));
    const auto kinds = [&spy] {
        QCoreApplication::processEvents();
        std::vector<std::pair<int, bool>> vec;
        for (const QList<QVariant>& args : spy) {
            const auto param = args[0].value<Velmo::FisheyeParam_s>();
            vec.emplace_back(param.nKind, param.bFlag);
        }
        spy.clear();
        return vec;
    };
    using Kinds = std::vector<std::pair<int, bool>>;

    int nState = -1;
    EXPECT_FALSE(pRealizer->ControlFisheye(nHandle, true, &nState));
    EXPECT_EQ(nState, Velmo::CFisheyeRealizer::Start_NoPlayInfo);
    pRealizer->AddFisheyePlayInfo(nHandle, nullptr, nullptr, QSize(640, 360), 0, pPreview);
    EXPECT_FALSE(pRealizer->ControlFisheye(nHandle, true, &nState));
    EXPECT_EQ(nState, Velmo::CFisheyeRealizer::Start_NoLens);
    EXPECT_FALSE(pRealizer->SetFisheyeMode(nHandle, 1, 2)); // not running

    pRealizer->OnFisheyeInfo(nHandle, 640, 360, 358, 18000, 1);
    EXPECT_EQ(kinds(), (Kinds{{Velmo::FisheyeParam_s::Kind_Available, true}}));
    EXPECT_TRUE(pRealizer->ControlFisheye(nHandle, true, &nState));
    EXPECT_TRUE(pRealizer->GetFisheyeState(nHandle));
    EXPECT_FALSE(pRealizer->SetFisheyeMode(nHandle, 4, 7));
    EXPECT_TRUE(pRealizer->SetFisheyeMode(nHandle, 1, 7));
    FisheyeControl_s pan{FisheyeControl_s::Op_PanLeft, 1, 128, 0, 0, 0};
    EXPECT_TRUE(pRealizer->ControlFishEye(nHandle, pan));
    EXPECT_EQ(kinds(), (Kinds{{Velmo::FisheyeParam_s::Kind_MouseTracking, true},
                              {Velmo::FisheyeParam_s::Kind_FramesChanged, true},
                              {Velmo::FisheyeParam_s::Kind_ViewMoved, true}}));

    // A description with zeros stops a running correction.
    pRealizer->OnFisheyeInfo(nHandle, 0, 0, 0, 0, 0);
    EXPECT_FALSE(pRealizer->GetFisheyeState(nHandle));
    EXPECT_EQ(kinds(), (Kinds{{Velmo::FisheyeParam_s::Kind_Available, false}}));
    EXPECT_EQ(journal.EntriesStartingWith({"preview1001.SetFrameFilter"}),
              (std::vector<std::string>{"preview1001.SetFrameFilter:on", "preview1001.SetFrameFilter:off"}));
    EXPECT_EQ(pRealizer->RemoveFisheyePlayInfo(nHandle), 0);
    EXPECT_EQ(pRealizer->RemoveFisheyePlayInfo(nHandle), -1);
    manager.DestroyPreview(pPreview);
}
