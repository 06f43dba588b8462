// The live player's play modes (realtime, or a buffer that evens out the pictures' spacing) and the
// operator's picture colour: the timing rules, the colour matrix, and both on a real stream.
#include <gtest/gtest.h>

#include <QImage>

#include "CPlayerFixture.h"
#include "CTestSurfaces.h"
#include "lumora/CFramePacer.h"
#include "lumora/CPictureColor.h"

using Lumora::CFramePacer;
using Lumora::CPictureColor;
using Lumora::PictureColor_t;

namespace {

QImage Solid(const QColor& color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Plays arrivals (time, stamp) through a pacer, asking for a picture every millisecond up to nEndMs;
// the times pictures came out, each with the stamp it carried (the picture's width holds the index).
std::vector<std::pair<long long, int>> Pace(int nBufferMs, const std::vector<std::pair<long long, long long>>& vecIn,
                                            long long nEndMs)
{
    CFramePacer pacer(nBufferMs);
    std::vector<std::pair<long long, int>> vecOut;
    size_t nNext = 0;
    for (long long nNow = 0; nNow <= nEndMs; ++nNow) {
        while (nNext < vecIn.size() && vecIn[nNext].first == nNow) {
            pacer.Push(QImage(static_cast<int>(nNext) + 1, 1, QImage::Format_RGB32), vecIn[nNext].second, nNow);
            ++nNext;
        }
        QImage image;
        while (pacer.Pop(nNow, image))
            vecOut.emplace_back(nNow, image.width() - 1);
    }
    return vecOut;
}

} // namespace

TEST(FramePacer, BurstsOfEvenlyStampedPicturesComeOutEvenlyOneBufferLater)
{
    // Stamped 40 ms apart, arriving in pairs 80 ms apart.
    std::vector<std::pair<long long, long long>> vecIn;
    for (int i = 0; i < 10; ++i)
        vecIn.emplace_back((i / 2) * 80 + (i % 2) * 2, 5000 + i * 40);
    const auto vecOut = Pace(120, vecIn, 1000);
    ASSERT_EQ(vecOut.size(), 10u);
    for (size_t i = 0; i < vecOut.size(); ++i) {
        EXPECT_EQ(vecOut[i].second, static_cast<int>(i)) << "in order, none dropped";
        EXPECT_EQ(vecOut[i].first, 120 + static_cast<long long>(i) * 40) << "picture " << i;
    }
}

TEST(FramePacer, TimingRestartsAndStaysWithinTheBuffer)
{
    struct Row
    {
        const char* szName;
        std::vector<std::pair<long long, long long>> vecIn;
        std::vector<long long> vecOutTime;
    };
    const std::vector<Row> rows = {
        // A picture that comes after its due time is shown at once; the next keeps the new spacing.
        {"late after a stall", {{0, 1000}, {300, 1040}, {340, 1080}}, {100, 300, 340}},
        // Stamps going backwards (the stream started again) restart the timing.
        {"stamps restart", {{0, 9000}, {40, 100}, {80, 140}}, {100, 140, 180}},
        // Without stamps the arrival time stands in.
        {"no stamps", {{0, 0}, {30, 0}, {90, 0}}, {100, 130, 190}},
        // A source clock running fast never makes the delay grow past the buffer.
        {"stamps racing ahead", {{0, 1000}, {10, 1400}, {20, 1800}}, {100, 110, 120}},
    };
    for (const Row& row : rows) {
        std::vector<long long> vecTime;
        for (const auto& out : Pace(100, row.vecIn, 2000))
            vecTime.push_back(out.first);
        EXPECT_EQ(vecTime, row.vecOutTime) << row.szName;
    }
}

TEST(FramePacer, SeveralDuePicturesGiveTheNewestAndTheHeldCountIsCapped)
{
    CFramePacer pacer(50);
    for (int i = 0; i < 3; ++i)
        pacer.Push(QImage(i + 1, 1, QImage::Format_RGB32), 1000 + i * 10, 0);
    QImage image;
    EXPECT_FALSE(pacer.Pop(49, image));
    ASSERT_TRUE(pacer.Pop(500, image));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(pacer.HeldCount(), 0u);

    for (size_t i = 0; i < CFramePacer::kMaxHeld + 10; ++i)
        pacer.Push(QImage(1, 1, QImage::Format_RGB32), 2000 + static_cast<long long>(i), 600);
    EXPECT_EQ(pacer.HeldCount(), CFramePacer::kMaxHeld);
    pacer.Clear();
    EXPECT_EQ(pacer.NextDue(), LLONG_MAX);
}

TEST(PictureColor, EachValueActsAndNeutralLeavesThePictureAlone)
{
    const QImage grey = Solid(QColor(100, 100, 100));
    const QImage red = Solid(QColor(200, 40, 40));
    PictureColor_t color;
    EXPECT_EQ(CPictureColor::Apply(red, color), red);

    color.nBrightness = 100;
    EXPECT_EQ(QColor(CPictureColor::Apply(grey, color).pixel(1, 1)), QColor(200, 200, 200));
    color = PictureColor_t();
    color.nContrast = 0;
    EXPECT_EQ(QColor(CPictureColor::Apply(red, color).pixel(1, 1)), QColor(128, 128, 128));
    color = PictureColor_t();
    color.nSaturation = 0;
    const QColor noColour(CPictureColor::Apply(red, color).pixel(1, 1));
    EXPECT_LE(std::abs(noColour.red() - noColour.green()), 1);
    EXPECT_LE(std::abs(noColour.red() - noColour.blue()), 1);
    color = PictureColor_t();
    color.nHue = 100; // half a turn: red becomes a blue-green
    const QColor turned(CPictureColor::Apply(red, color).pixel(1, 1));
    EXPECT_LT(turned.red(), turned.green());
    EXPECT_LT(turned.red(), turned.blue());

    color = PictureColor_t();
    color.nBrightness = 101;
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(CPictureColor::Apply(red, color), red) << "an invalid colour changes nothing";
}

// ---- on a real stream ----

using PlayerTest::CCountingSink;
using PlayerTest::WaitUntil;

class PlayModeAndColor : public PlayerTest::CPlayerFixture
{};

TEST_F(PlayModeAndColor, BufferedModesKeepThePictureComingAndRealtimeComesBack)
{
    CCountingSink sink;
    Lumora::CPreviewExternal* pPreview = Open("cam-1", &sink);
    ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 3; }));

    struct Row
    {
        int nMode;
        int nValue;
        bool bAccepted;
    };
    const Row rows[] = {{1, 200, true},  {2, 120, true}, {3, 80, true},    {0, 40, true},
                        {4, 100, false}, {1, 0, false},  {2, 6000, false}, {-1, 40, false}};
    for (const Row& row : rows) {
        const int nBefore = pPreview->GetPlayStreamMode();
        EXPECT_EQ(pPreview->SetPlayStreamMode(row.nMode, row.nValue), row.bAccepted) << row.nMode << "," << row.nValue;
        EXPECT_EQ(pPreview->GetPlayStreamMode(), row.bAccepted ? row.nMode : nBefore);
        if (!row.bAccepted)
            continue;
        const int nFrames = sink.Frames();
        EXPECT_TRUE(WaitUntil([&] { return sink.Frames() >= nFrames + 5; }))
            << "pictures still come in mode " << row.nMode;
    }

    // Closed while pictures are held: the surface is told the stream stopped and shows nothing held back.
    ASSERT_TRUE(pPreview->SetPlayStreamMode(1, 400));
    ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 3; }));
    pPreview->CloseVideo();
    ASSERT_TRUE(WaitUntil([&] { return sink.Stops() >= 1; }));
    const int nFramesAtStop = sink.Frames();
    PlayerTest::Settle(600);
    EXPECT_EQ(sink.Frames(), nFramesAtStop);
    Destroy(pPreview);
}

TEST_F(PlayModeAndColor, ColourIsAppliedToTheShownPictures)
{
    CCountingSink sink;
    Lumora::CPreviewExternal* pPreview = Open("cam-1", &sink);
    ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 2; }));
    // The top-left quadrant is red.
    EXPECT_GT(QColor(sink.LastImage().pixel(10, 10)).red(), 200);
    EXPECT_FALSE(pPreview->SetVideoColor(50, 50, 101, 50));
    ASSERT_TRUE(pPreview->SetVideoColor(50, 50, 0, 50));
    int nBrightness = 0, nContrast = 0, nSaturation = 0, nHue = 0;
    pPreview->GetVideoColor(nBrightness, nContrast, nSaturation, nHue);
    EXPECT_EQ(nSaturation, 0);
    ASSERT_TRUE(WaitUntil([&] {
        const QColor pixel(sink.LastImage().pixel(10, 10));
        return std::abs(pixel.red() - pixel.green()) <= 8 && std::abs(pixel.red() - pixel.blue()) <= 8;
    })) << "the red quadrant is shown grey";
    Destroy(pPreview);
}
