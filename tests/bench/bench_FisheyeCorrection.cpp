// Fisheye correction cost: a 1280x720 picture of the simulator's fisheye camera corrected into the
// 1 + 3 layout (panorama over three views), as a cell shows it at 10 pictures a second. Prints the
// table build, the per-picture cost, the share of one core at 10 fps, and the cost of steering a view.
#include <time.h>

#include <cstdio>

#include <QGuiApplication>

#include "CSimFisheyeLens.h"
#include "CSimVideoScene.h"
#include "velmo/CFisheyeCorrector.h"

namespace {

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QSize size(1280, 720);
    auto pLens = std::make_shared<PyrandelSim::CSimFisheyeLens>(size);
    PyrandelSim::CSimVideoScene scene("1000002$1$0$0", QStringLiteral("Entrance B thermal"), size);
    scene.SetFisheyeLens(pLens);
    const QImage picture = scene.Paint(1700000000000LL, QStringLiteral("2023-11-14 22:13:20")).copy();

    Velmo::FisheyeLens_s lens;
    lens.nRadius = pLens->Radius();
    lens.nCenterX = pLens->CenterX();
    lens.nCenterY = pLens->CenterY();
    lens.nFovCenti = PyrandelSim::CSimFisheyeLens::kFovCenti;
    lens.nMount = 1;
    Velmo::CFisheyeCorrector corrector;
    corrector.SetLens(lens);
    corrector.SetMode(1, 7);

    double dStart = ThreadCpuMs();
    corrector.Filter(picture, size);
    const double dBuildMs = ThreadCpuMs() - dStart;

    const int kFrames = 300;
    dStart = ThreadCpuMs();
    for (int i = 0; i < kFrames; ++i)
        corrector.Filter(picture, size);
    const double dPerFrameMs = (ThreadCpuMs() - dStart) / kFrames;

    // Steering one view rebuilds that view's part of the table at the next picture.
    Velmo::FisheyeControl_s pan;
    pan.nOperation = Velmo::FisheyeControl_s::Op_PanRight;
    pan.nFrame = 1;
    pan.nValue = 128;
    const int kSteps = 50;
    dStart = ThreadCpuMs();
    for (int i = 0; i < kSteps; ++i) {
        corrector.Control(pan);
        corrector.Filter(picture, size);
    }
    const double dSteerMs = (ThreadCpuMs() - dStart) / kSteps;

    std::printf("fisheye correction 1280x720 -> 1 + 3 (panorama + 3 views), bilinear remap (weights in sixteenths of a "
                "pixel)\n");
    std::printf("  table build (once per size/mount/mode): %.1f ms\n", dBuildMs);
    std::printf("  per picture:                           %.2f ms\n", dPerFrameMs);
    std::printf("  share of one core at 10 fps:           %.1f %% (goal <= 10 %%)\n",
                dPerFrameMs * 10.0 / 1000.0 * 100.0);
    std::printf("  per picture while a view is steered:   %.2f ms\n", dSteerMs);
    std::printf("  table builds counted:                  %d\n", corrector.GetBuildCount());
    return 0;
}
