// The overlay of a stream: which picture a metadata part belongs to, and what is drawn where.
#include <gtest/gtest.h>

#include <QImage>

#include "lumora/CIvsOverlay.h"

namespace {

using Lumora::CIvsOverlay;

// Rule pixels need green more than 100 above red and blue above 180; object pixels need the same
// green lead with blue below 120. So the two tests never both accept one pixel, and black matches
// neither.
bool IsRuleColor(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 100 && qBlue(rgb) > 180;
}
bool IsObjectColor(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 100 && qBlue(rgb) < 120;
}

// Visits every pixel and counts those the predicate accepts. The tests compare the count with zero
// rather than with an exact figure.
int Count(const QImage& image, bool (*fnIs)(QRgb))
{
    int nCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nCount += fnIs(image.pixel(x, y)) ? 1 : 0;
    return nCount;
}

// The default 320 x 180 is a quarter of the 1280 x 720 picture size that Paint is given, so the
// drawing is scaled into a smaller image. RGB32 makes pixel() return the colour that was painted.
QImage Black(int nWidth = 320, int nHeight = 180)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// A vertical tripwire at a quarter of the width and a box in the lower right quarter.
const char kScene[] = R"({"frameTime": 5000,
    "rules": [{"id": 1, "name": "", "kind": "line", "points": [[2048, 0], [2048, 8191]]}],
    "objects": [{"id": 2, "box": [4096, 4096, 8191, 8191], "label": ""}]})";

TEST(IvsOverlay, DrawsRulesAndObjectsWhereTheMetadataSays)
{
    CIvsOverlay overlay(1, "C");
    // sizeof counts the terminating NUL, so subtracting one passes only the JSON text.
    ASSERT_TRUE(overlay.OnMetadataPart(kScene, sizeof(kScene) - 1));
    // The time 5000 equals the part's frameTime, so this picture takes the scene.
    overlay.OnPicture(5000);

    const struct
    {
        bool bRules;
        bool bObjects;
    } shows[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& show : shows) {
        SCOPED_TRACE(std::string("rules ") + (show.bRules ? "on" : "off") + ", objects "
                     + (show.bObjects ? "on" : "off"));
        QImage image = Black();
        EXPECT_EQ(overlay.Paint(image, QSize(1280, 720), QRect(), show.bRules, show.bObjects),
                  show.bRules || show.bObjects);
        EXPECT_EQ(Count(image, IsRuleColor) > 0, show.bRules);
        EXPECT_EQ(Count(image, IsObjectColor) > 0, show.bObjects);
        if (show.bRules) {
            // The tripwire's x of 2048 out of 8191 lands near 2048/8191 × 320 ≈ 80, so (80, 20)
            // lies on it and (200, 20) is well to its right.
            EXPECT_TRUE(IsRuleColor(image.pixel(80, 20))) << "the tripwire runs down a quarter of the width";
            EXPECT_FALSE(IsRuleColor(image.pixel(200, 20)));
        }
        if (show.bObjects) {
            // The box starts at 4096/8191, which is about x 160 of 320 and y 90 of 180, and runs
            // to the corner. So (160, 130) is on its left edge, (240, 135) is inside and (100, 40)
            // is outside.
            EXPECT_TRUE(IsObjectColor(image.pixel(160, 130))) << "the box's left edge";
            EXPECT_FALSE(IsObjectColor(image.pixel(240, 135))) << "the box is drawn, not filled";
            EXPECT_FALSE(IsObjectColor(image.pixel(100, 40)));
        }
    }
}

TEST(IvsOverlay, FollowsTheDisplayRegion)
{
    // Showing the right half of the picture: the tripwire (at a quarter) is outside, the box's left edge
    // (at the middle) is at the image's left.
    CIvsOverlay overlay(1, "C");
    ASSERT_TRUE(overlay.OnMetadataPart(kScene, sizeof(kScene) - 1));
    // A picture time of 0 takes the pending part, as the "time is unknown" case below relies on.
    overlay.OnPicture(0);
    QImage image = Black();
    // The display region is in picture coordinates: x 640..1280 of the 1280-wide picture is
    // stretched over the 320-wide image. The tripwire at picture x ≈ 320 falls outside, and the
    // box edge at 640 maps to image x 0.
    overlay.Paint(image, QSize(1280, 720), QRect(640, 0, 640, 720), true, true);
    EXPECT_EQ(Count(image, IsRuleColor), 0);
    EXPECT_TRUE(IsObjectColor(image.pixel(0, 130)));
}

TEST(IvsOverlay, AMetadataPartBelongsToThePictureAfterIt)
{
    const std::string strOther = R"({"frameTime": 6000, "rules": [], "objects": []})";
    const std::string strLock = R"({"event": "locked", "by": "guard"})";
    const std::string strBad = R"({"objects": [{"box": [0, 0, 99999, 10]}]})";
    const struct
    {
        const char* szName;
        std::vector<std::string> vecPart; // "P<time>" a picture, anything else a metadata part
        bool bDrawn;
    } cases[] = {
        {"metadata, then its picture", {kScene, "P5000"}, true},
        {"a picture whose time is unknown takes it", {kScene, "P0"}, true},
        {"a picture of another time", {kScene, "P5100"}, false},
        {"a picture without metadata before it", {kScene, "P5000", "P5040"}, false},
        {"a newer part replaces one without a picture", {kScene, strOther, "P5000"}, false},
        {"an older part is replaced by the one of the picture", {strOther, kScene, "P5000"}, true},
        {"a malformed part draws nothing", {kScene, "{oops", "P5000"}, false},
        {"a part with out-of-range elements draws only the good ones", {strBad, "P0"}, false},
        {"another kind of metadata leaves the scene alone", {kScene, strLock, "P5000"}, true},
        {"no metadata at all", {"P5000"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Each case gets a fresh overlay, so no scene carries over from the case before.
        CIvsOverlay overlay(1, "C");
        for (const std::string& strPart : c.vecPart) {
            // Entries starting with 'P' are pictures whose time is the digits after it. Every JSON
            // part starts with '{' instead.
            if (strPart[0] == 'P')
                overlay.OnPicture(std::stoll(strPart.substr(1)));
            else
                overlay.OnMetadataPart(strPart.data(), strPart.size());
        }
        QImage image = Black();
        overlay.Paint(image, QSize(1280, 720), QRect(), true, true);
        // Counts as drawn when any rule or object pixel appears.
        EXPECT_EQ(Count(image, IsRuleColor) + Count(image, IsObjectColor) > 0, c.bDrawn);
    }
    CIvsOverlay overlay(1, "C");
    // A part without a scene is refused (false), unlike kScene, which the other tests assert is
    // accepted.
    EXPECT_FALSE(overlay.OnMetadataPart(strLock.data(), strLock.size())) << "left to whoever reads lock events";
}

TEST(IvsOverlay, GreyPicturesGetTheOverlaysColours)
{
    CIvsOverlay overlay(1, "C");
    ASSERT_TRUE(overlay.OnMetadataPart(kScene, sizeof(kScene) - 1));
    overlay.OnPicture(5000);
    // A grey image has equal channels, so pixel() can only report rule or object colours if Paint
    // leaves the image in a colour format.
    QImage image(320, 180, QImage::Format_Grayscale8);
    image.fill(0);
    ASSERT_TRUE(overlay.Paint(image, QSize(1280, 720), QRect(), true, true));
    EXPECT_GT(Count(image, IsRuleColor), 0);
    EXPECT_GT(Count(image, IsObjectColor), 0);
}

TEST(IvsOverlay, BadImagesDrawNothing)
{
    Lumora::IvsScene scene;
    scene.vecObject.push_back({1, 0, 0, 100, 100, "x"});
    QImage null;
    // PaintScene is expected to return false both for a null image and for an empty picture size.
    // In the second case the image must also stay untouched.
    EXPECT_FALSE(CIvsOverlay::PaintScene(null, scene, QSize(10, 10), QRect(), true, true));
    QImage image = Black();
    EXPECT_FALSE(CIvsOverlay::PaintScene(image, scene, QSize(), QRect(), true, true));
    EXPECT_EQ(Count(image, IsObjectColor), 0);
}

} // namespace
