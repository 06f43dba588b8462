/*
 * Creates a platform session whose working folder is a temporary directory holding a Localcfg.ini
 * that disables https, so the session speaks plain HTTP to the local test server.
 */
#include "CPlainHttpSession.h"

#include <QFile>

namespace RestCodecTest {

CPlainHttpSession::CPlainHttpSession(const std::string& strServer)
{
    QFile ini(m_workDir.filePath(QStringLiteral("Localcfg.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Https]\nenable=0\n");
    ini.close();

    Orvex::CPlatformSession::Options options;
    options.strWorkDir = m_workDir.path().toStdString();
    options.nConnectTimeoutMs = 10000; // a loaded machine may be slow to accept
    options.nReadTimeoutMs = 30000;
    // The ini is written before Create is given its folder, so the session starts with https
    // already off.
    m_pSession = Orvex::CPlatformSession::Create(strServer, options);
}

} // namespace RestCodecTest
