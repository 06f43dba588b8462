// pyrandel-client: logs in to a platform, announces the host services, loads the PyrandelUI module and shows
// its page. Exit codes: 0 normal end, 2 bad command line, 3 login refused, 4 platform unreachable or untrusted,
// 5 module could not be loaded or gave no page, 6 login answer without a token, 7 login answer whose token holds
// a line break or another control character.
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "CClientMainWindow.h"
#include "CDemoScript.h"
#include "CClientOptions.h"
#include "CModuleHost.h"
#include "composition/CHostServices.h"
#include "kvl/DPrintLog.h"
#include "kvpluginapi/IAbstractWidget.h"
#include "orvex/CGlobalDataCenter.h"
#include "orvex/PlatformError.h"
#include "rurav/KvMessageNotify.h"

namespace {

enum ExitCode
{
    Exit_Ok = 0,
    Exit_Usage = 2,
    Exit_LoginRefused = 3,
    Exit_PlatformUnavailable = 4,
    Exit_ModuleFailed = 5,
    Exit_NoToken = 6,
    Exit_UnsafeToken = 7,
};

QString DefaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("libpyrandelui.so");
}

int ExitCodeOfLogin(int nError)
{
    switch (nError) {
    case Orvex::Platform_BadCredentials: return Exit_LoginRefused;
    case Orvex::Platform_NoToken: return Exit_NoToken;
    case Orvex::Platform_UnsafeToken: return Exit_UnsafeToken;
    default: return Exit_PlatformUnavailable;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A peer that closes a connection while the client writes must cost that request, never the process;
    // the host library guards its own exchanges, and this covers any other write (Qt's, a library's).
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("pyrandel-client");

    PyrandelClient::CClientOptions options;
    QStringList listArgs = QApplication::arguments();
    listArgs.removeFirst();
    if (!options.Parse(listArgs)) {
        std::fprintf(stderr, "%s\n", qPrintable(options.strError));
        return Exit_Usage;
    }
    if (!options.strWorkDir.isEmpty()) {
        QDir().mkpath(options.strWorkDir);
        if (!QDir::setCurrent(options.strWorkDir)) {
            std::fprintf(stderr, "cannot use %s as working folder\n", qPrintable(options.strWorkDir));
            return Exit_Usage;
        }
    }

    Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().SetClientType(options.nClientType);
    Orvex::CHostServices::Options hostOptions;
    hostOptions.session.strWorkDir = QDir::currentPath().toStdString();
    Orvex::CHostServices services(hostOptions);
    std::string strMessage;
    const int nLogin = services.Start(options.strServer.toStdString(), options.strUser.toStdString(),
                                      options.strPassword.toStdString(), strMessage);
    options.strPassword.fill('\0');
    if (nLogin != Orvex::Platform_Ok) {
        std::fprintf(stderr, "Login to %s failed: %s\n", qPrintable(options.strServer), strMessage.c_str());
        return ExitCodeOfLogin(nLogin);
    }
    std::printf("Logged in to %s as %s\n", qPrintable(options.strServer), qPrintable(options.strUser));
    std::fflush(stdout);

    int nExit = Exit_Ok;
    {
        PyrandelClient::CClientMainWindow window;
        PyrandelClient::CModuleHost module;
        const QString strModule = options.strModulePath.isEmpty() ? DefaultModulePath() : options.strModulePath;
        QWidget* pPage = nullptr;
        if (!module.Load(strModule)) {
            std::fprintf(stderr, "Cannot load the module %s: %s\n", qPrintable(strModule),
                         qPrintable(module.GetError()));
            nExit = Exit_ModuleFailed;
        } else if (!(pPage = module.GetPage())) {
            std::fprintf(stderr, "The module gave no page (a host service it needs is missing)\n");
            nExit = Exit_ModuleFailed;
        }
        if (nExit == Exit_Ok) {
            window.SetPage(pPage, module.GetWidgetHandle()->GetTitle() + " - pyrandel-client");
            window.show();
            PyrandelClient::CDemoScript demo(pPage, options.listSteps);
            demo.Start();
            RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(
                QObject::tr("Connected to %1").arg(options.strServer));
            if (options.dQuitAfterSeconds > 0) {
                QTimer::singleShot(static_cast<int>(options.dQuitAfterSeconds * 1000), &app, [&] {
                    if (!options.strScreenshot.isEmpty()) {
                        if (window.SaveScreenshot(options.strScreenshot))
                            std::printf("Screenshot saved to %s\n",
                                        qPrintable(QFileInfo(options.strScreenshot).absoluteFilePath()));
                        else
                            std::fprintf(stderr, "Cannot save the screenshot to %s\n",
                                         qPrintable(options.strScreenshot));
                        PyrandelClient::CDemoScript::SaveDialogShot(demo.GetAlarmDialog(), options.strScreenshot);
                    }
                    QApplication::quit();
                });
            }
            QApplication::exec();
            // The module deletes its page; take it out of the window first.
            window.TakePage();
        }
        module.Release();
    }
    services.Stop();
    return nExit;
}
