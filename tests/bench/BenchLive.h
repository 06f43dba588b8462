#pragma once
// The common ground of the live-window benchmarks against the platform simulator.
#include <cstdio>

#include <QString>
#include <QStringList>

#include "CSimServices.h"
#include "livevideo/QRealMonitorWnd.h"

namespace PyrandelBench {

// Starts the simulator and logs in; false (the reason on stderr) when it does not.
inline bool StartPlatform(PyrandelTest::CSimServices& platform,
                          const PyrandelTest::CSimServices::Options& options = PyrandelTest::CSimServices::Options())
{
    QString strError;
    if (platform.Start(options, &strError))
        return true;
    std::fprintf(stderr, "simulator: %s\n", strError.toUtf8().constData());
    return false;
}

// The channels of the simulator's own catalog that stream normally.
inline QStringList StreamingChannels()
{
    return {"1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0", "1000003$1$0$1",
            "1000003$1$0$2", "1000005$1$0$0", "1000006$1$0$0"};
}

// Shows the window 800 by 600 and initialises it as the alarm page does: use type, 16 cells, the split,
// the services of the registry, module "002001".
inline void PrepareLiveWindow(Lvw::QRealMonitorWnd& window, Orvex::CInterfaceSetManager& registry, int nUseType,
                              int nSplit)
{
    window.resize(800, 600);
    window.show();
    window.SetUseType(nUseType);
    window.Init(16);
    window.SetSplit(nSplit);
    window.InitLogic(&registry);
    window.SetModuleName("002001");
}

} // namespace PyrandelBench
