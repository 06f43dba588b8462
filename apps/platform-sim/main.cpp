#include "CSimOptions.h"
#include "CSimServer.h"

#include <QGuiApplication>

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <string>
#include <vector>

using PyrandelSim::CSimOptions;
using PyrandelSim::CSimServer;

int main(int argc, char** argv)
{
    // A peer that hangs up mid-answer must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Every thread started from here on inherits the mask; only sigwait below sees these.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CSimOptions options;
    std::string strError;
    if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), strError)) {
        std::cerr << "pyrandel-platform-sim: " << strError << "\n" << CSimOptions::Usage();
        return 2;
    }
    if (options.m_bHelp) {
        std::cout << CSimOptions::Usage();
        return 0;
    }

    // Snapshots are drawn with QPainter; the offscreen platform gives fonts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int nQtArgc = 1; // our options are not Qt's
    QGuiApplication app(nQtArgc, argv);

    CSimServer server(options);
    if (!server.Start(strError)) {
        std::cerr << "pyrandel-platform-sim: " << strError << std::endl;
        return 1;
    }
    std::cout << "PYRANDEL_SIM_PORT=" << server.Port() << std::endl;
    if (!options.m_bHttp)
        std::cout << "PYRANDEL_SIM_CERT=" << server.CertificatePath() << std::endl;
    std::cout << "PYRANDEL_SIM_RTSP_PORT=" << server.RtspPort() << std::endl;
    std::cerr << "pyrandel-platform-sim: serving " << options.Scheme() << "://" << options.m_strBind << ":"
              << server.Port() << std::endl;

    int nSignal = 0;
    sigwait(&stopSignals, &nSignal);
    std::cerr << "pyrandel-platform-sim: stopping" << std::endl;
    server.Stop();
    return 0;
}
