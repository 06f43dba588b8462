// Split-trace painting: the panorama and five crops of mode 2 painted into one picture, per frame.
#include <chrono>
#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "lumora/CSplitTracePainter.h"

namespace {

// Paints a gradient picture of the decoded size nFrames times in mode 2 and returns the mean
// milliseconds per frame.
double MeasureMs(const QSize& decoded, int nFrames)
{
    QImage picture(decoded, QImage::Format_RGB32);
    QPainter fill(&picture);
    fill.fillRect(picture.rect(), QLinearGradient(0, 0, decoded.width(), decoded.height()));
    fill.end();
    const QSize pictureSize(1920, 1080);
    Lumora::CSplitTracePainter painter;
    painter.SetMode(2);
    Lumora::SplitTraceRegion aRegion[5];
    for (int i = 0; i < 5; ++i) {
        // Five 614 x 345 crops stepped 250 right and 120 down; the last spans 1100 to 1714 by 560
        // to 905, inside the 1920 x 1080 picture.
        aRegion[i].nLeft = 100 + i * 250;
        aRegion[i].nTop = 80 + i * 120;
        aRegion[i].nRight = aRegion[i].nLeft + 614;
        aRegion[i].nBottom = aRegion[i].nTop + 345;
    }
    painter.SetRegions(aRegion, 5);
    long long nChecksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < nFrames; ++n)
        nChecksum += painter.Paint(picture, pictureSize).pixel(10, 10);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Summing one pixel of each result and testing the sum keeps the Paint calls used, so the loop
    // cannot be optimized away.
    if (nChecksum == 42)
        std::printf(" ");
    return std::chrono::duration<double, std::milli>(elapsed).count() / nFrames;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::printf("split-trace painting, mode 2 (panorama + 5 crops), goal <= 2 ms per frame\n");
    for (const QSize& size : {QSize(640, 360), QSize(960, 540), QSize(1280, 720), QSize(1920, 1080)}) {
        // A five-frame warm-up whose result is discarded; only the 200-frame mean is printed.
        MeasureMs(size, 5);
        std::printf("  decoded %4d x %4d: %.3f ms per frame\n", size.width(), size.height(), MeasureMs(size, 200));
    }
    return 0;
}
