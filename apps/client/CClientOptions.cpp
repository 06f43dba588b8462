/*
 * Turns the client's command line into the CClientOptions fields, starting from the defaults in
 * the header. Parse walks the arguments as pairs of option and value and checks the numeric
 * options and the alarm: steps. It stops at the first mistake and leaves the message in strError.
 * Usage supplies the help text that the help option and several errors carry. Other --open steps
 * are only collected in order, for the demo script to interpret.
 */
#include "CClientOptions.h"

namespace PyrandelClient {

QString CClientOptions::Usage()
{
    return "Usage: pyrandel-client [--server HOST:PORT] [--user NAME] [--password PW] [--workdir DIR]\n"
           "                       [--module FILE] [--screenshot FILE] [--quit-after SECONDS]\n"
           "                       [--open STEP]... [--client-type N]\n"
           "--open steps, in order: a device-tree row's text (double-clicked), wait:SECONDS,\n"
           "alarm:TAB (the newest alarm's dialog on tab 0 snapshots, 1 recordings or 2 live video) and\n"
           "shot:FILE (a picture of the window and of a shown alarm dialog, as FILE-dialog.png).\n"
           "With --screenshot FILE, a shown alarm dialog is saved too, as FILE-dialog.png.\n"
           "--client-type N: the kind of client the module sees (default 1; 3 and 4 are light clients).\n"
           "The password may also come from the PYRANDEL_PASSWORD environment variable.\n";
}

bool CClientOptions::Parse(const QStringList& listArgs)
{
    // The environment is read before the arguments, so a --password given on the command line
    // still replaces it. An empty variable is ignored and leaves the default.
    const QByteArray envPassword = qgetenv("PYRANDEL_PASSWORD");
    if (!envPassword.isEmpty())
        strPassword = QString::fromUtf8(envPassword);
    for (int i = 0; i < listArgs.size(); ++i) {
        const QString& strArg = listArgs.at(i);
        // Help is reported as a failure whose strError is the usage text. It is checked before the
        // value test, so a --help in last place still works.
        if (strArg == "--help" || strArg == "-h") {
            strError = Usage();
            return false;
        }
        // Every other option takes a value, so an option in last place fails here with the usage
        // appended.
        if (i + 1 >= listArgs.size()) {
            strError = QString("missing value after %1\n%2").arg(strArg, Usage());
            return false;
        }
        // The value is taken whatever it looks like, so '--user --password' sets the user to
        // '--password'.
        const QString strValue = listArgs.at(++i);
        if (strArg == "--server")
            strServer = strValue;
        else if (strArg == "--user")
            strUser = strValue;
        else if (strArg == "--password")
            strPassword = strValue;
        else if (strArg == "--workdir")
            strWorkDir = strValue;
        else if (strArg == "--module")
            strModulePath = strValue;
        else if (strArg == "--screenshot")
            strScreenshot = strValue;
        else if (strArg == "--quit-after") {
            bool bOk = false;
            dQuitAfterSeconds = strValue.toDouble(&bOk);
            if (!bOk || dQuitAfterSeconds < 0) {
                strError = QString("--quit-after needs a number of seconds, not '%1'").arg(strValue);
                return false;
            }
        } else if (strArg == "--client-type") {
            bool bOk = false;
            nClientType = strValue.toInt(&bOk);
            // Zero is allowed and no upper bound is checked here.
            if (!bOk || nClientType < 0) {
                strError = QString("--client-type needs a whole number from 0 up, not '%1'").arg(strValue);
                return false;
            }
        } else if (strArg == "--open") {
            // Only alarm: steps are checked here: 'alarm:1' passes, while 'alarm:3' or a bare
            // 'alarm:' fail. Every other step is appended unchecked, and repeated --open options
            // keep their order.
            if (strValue.startsWith("alarm:") && !QStringList({"0", "1", "2"}).contains(strValue.mid(6))) {
                strError = QString("--open alarm: needs a tab 0, 1 or 2, not '%1'").arg(strValue);
                return false;
            }
            listSteps.append(strValue);
        } else {
            strError = QString("unknown option %1\n%2").arg(strArg, Usage());
            return false;
        }
    }
    return true;
}

} // namespace PyrandelClient
