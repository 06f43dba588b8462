/*
 * Checks CJpegFrameDecoder against JPEGs from CMjpegTestServer::QuadrantJpeg. The expectations
 * place red top-left, green top-right, blue bottom-left and white bottom-right. The first test
 * runs a table of display regions and target sizes through Decode, then checks the output size and
 * a sampled colour. The second checks ProbeSize, and checks that empty, foreign, cut or oversized
 * input gives the expected failure result with a null image.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "CMjpegTestServer.h"
#include "lumora/CJpegFrameDecoder.h"

using Lumora::CJpegFrameDecoder;
using PlayerTest::CMjpegTestServer;

namespace {

bool Near(QRgb rgb, const QColor& expected)
{
    // Each channel may differ by up to 39, which absorbs JPEG compression error inside the flat
    // colour blocks.
    return std::abs(qRed(rgb) - expected.red()) < 40 && std::abs(qGreen(rgb) - expected.green()) < 40
           && std::abs(qBlue(rgb) - expected.blue()) < 40;
}

CJpegFrameDecoder::Result Decode(const QByteArray& bytes, const QRect& region, const QSize& target,
                                 CJpegFrameDecoder::Frame& frame)
{
    // Adapts a QByteArray to the decoder's pointer-and-length interface; QByteArray::size is
    // signed, hence the cast.
    return CJpegFrameDecoder::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), region, target, frame);
}

} // namespace

TEST(JpegFrameDecoder, RegionAndTargetShapeThePicture)
{
    const QByteArray jpeg = CMjpegTestServer::QuadrantJpeg(QSize(320, 240));
    // The colour expected at a point given as a fraction of the decoded image.
    struct Case
    {
        const char* pName;
        QRect region;
        QSize target;
        QSize expectedSize;
        QPointF sample;
        QColor colour;
    };
    // Cut case: the region spans x 160..559 and y -50..119, which clips to x 160..319 and y
    // 0..119, the green quarter at 160x120. Wide case on 320x240: 100/320 = 0.3125 beats 30/240 =
    // 0.125, giving 100x75. Tall case: 90/240 = 0.375 beats 40/320, giving 120x90. The larger
    // factor wins, so the image covers the target.
    const Case cases[] = {
        {"whole picture", QRect(), QSize(), QSize(320, 240), QPointF(0.25, 0.75), QColor(Qt::blue)},
        {"top-left quadrant", QRect(0, 0, 160, 120), QSize(), QSize(160, 120), QPointF(0.9, 0.9), QColor(Qt::red)},
        {"bottom-right quadrant", QRect(160, 120, 160, 120), QSize(), QSize(160, 120), QPointF(0.1, 0.1),
         QColor(Qt::white)},
        {"region beyond the picture is cut", QRect(160, -50, 400, 170), QSize(), QSize(160, 120), QPointF(0.5, 0.5),
         QColor(Qt::green)},
        {"region outside the picture shows all", QRect(400, 400, 10, 10), QSize(), QSize(320, 240), QPointF(0.75, 0.25),
         QColor(Qt::green)},
        {"scaled down to a small surface", QRect(), QSize(80, 60), QSize(80, 60), QPointF(0.75, 0.75),
         QColor(Qt::white)},
        {"never scaled up", QRect(0, 120, 160, 120), QSize(640, 480), QSize(160, 120), QPointF(0.5, 0.5),
         QColor(Qt::blue)},
        {"region then scaled", QRect(160, 0, 160, 120), QSize(40, 30), QSize(40, 30), QPointF(0.5, 0.5),
         QColor(Qt::green)},
        {"a wide surface keeps the aspect ratio", QRect(), QSize(100, 30), QSize(100, 75), QPointF(0.25, 0.25),
         QColor(Qt::red)},
        {"a tall surface too", QRect(), QSize(40, 90), QSize(120, 90), QPointF(0.75, 0.25), QColor(Qt::green)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.pName);
        CJpegFrameDecoder::Frame frame;
        ASSERT_EQ(Decode(jpeg, testCase.region, testCase.target, frame), CJpegFrameDecoder::Result_Picture);
        // pictureSize stays the source size whatever region or target shrank the image.
        EXPECT_EQ(frame.pictureSize, QSize(320, 240));
        ASSERT_EQ(frame.image.size(), testCase.expectedSize);
        // The fraction is multiplied by the output size and truncated: 0.9 on a 160x120 image
        // samples (144, 108), well inside the red quadrant.
        const QRgb rgb = frame.image.pixel(static_cast<int>(testCase.sample.x() * frame.image.width()),
                                           static_cast<int>(testCase.sample.y() * frame.image.height()));
        EXPECT_TRUE(Near(rgb, testCase.colour)) << std::hex << rgb;
    }
}

TEST(JpegFrameDecoder, EmptyAndBrokenPictures)
{
    const QByteArray jpeg = CMjpegTestServer::QuadrantJpeg(QSize(64, 48));
    QSize size;
    ASSERT_TRUE(CJpegFrameDecoder::ProbeSize(jpeg.constData(), jpeg.size(), size));
    EXPECT_EQ(size, QSize(64, 48));

    QByteArray zeroHeight = jpeg;
    // Scans for the SOF0 marker FF C0 after the two-byte start-of-image marker. In that frame
    // header, bytes +5..+6 hold the height and +7..+8 the width. The i + 8 bound keeps every write
    // in range.
    for (int i = 2; i + 8 < zeroHeight.size(); ++i) {
        if (static_cast<unsigned char>(zeroHeight[i]) == 0xFF
            && static_cast<unsigned char>(zeroHeight[i + 1]) == 0xC0) {
            zeroHeight[i + 5] = 0;
            zeroHeight[i + 6] = 0;
            break;
        }
    }
    QByteArray huge = jpeg;
    for (int i = 2; i + 8 < huge.size(); ++i) {
        if (static_cast<unsigned char>(huge[i]) == 0xFF && static_cast<unsigned char>(huge[i + 1]) == 0xC0) {
            // Both width and height become 0xFFFF, a well-formed header declaring a picture too
            // large to decode.
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = static_cast<char>(0xFF);
            break;
        }
    }
    struct Case
    {
        const char* pName;
        QByteArray bytes;
        CJpegFrameDecoder::Result expected;
    };
    const Case cases[] = {
        {"no bytes", QByteArray(), CJpegFrameDecoder::Result_Empty},
        {"declared height 0", zeroHeight, CJpegFrameDecoder::Result_Empty},
        {"not a JPEG", QByteArray("GIF89a and more bytes of something else"), CJpegFrameDecoder::Result_Undecodable},
        {"only the start marker", QByteArray("\xFF\xD8\xFF", 3), CJpegFrameDecoder::Result_Undecodable},
        {"header cut before the frame header", jpeg.left(20), CJpegFrameDecoder::Result_Undecodable},
        {"65535 x 65535 declared", huge, CJpegFrameDecoder::Result_Undecodable},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.pName);
        CJpegFrameDecoder::Frame frame;
        EXPECT_EQ(Decode(testCase.bytes, QRect(), QSize(), frame), testCase.expected);
        // No failure leaves an image in the frame.
        EXPECT_TRUE(frame.image.isNull());
    }
}
