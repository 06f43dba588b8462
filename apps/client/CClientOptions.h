#pragma once
#include <QString>
#include <QStringList>

namespace PyrandelClient {

// Command line of pyrandel-client.
struct CClientOptions
{
    QString strServer = "127.0.0.1:8443";
    QString strUser = "admin";
    QString strPassword = "admin123";
    QString strWorkDir;           // empty: the current folder
    QString strModulePath;        // empty: libpyrandelui.so beside the program
    QString strScreenshot;        // save a picture of the window before quitting
    double dQuitAfterSeconds = 0; // 0: run until closed
    QStringList listSteps;        // demo steps (see CDemoScript), in order
    int nClientType = 1;          // the kind of client modules see (Orvex::CGlobalDataCenter::GetClientType)
    QString strError;             // set when the command line is wrong

    // Parses the arguments (without the program name); false with strError set on a mistake.
    bool Parse(const QStringList& listArgs);
    static QString Usage();
};

} // namespace PyrandelClient
