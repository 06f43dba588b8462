/*
 * Prepares each platform test: a temporary working folder that receives both the host log and
 * Localcfg.ini, a simulator process started on demand, and sessions built from the simulator's
 * server address with that folder as their working directory. SetUp points the process-wide log
 * into the folder. TearDown stops the simulator and puts the earlier log file back, so each test
 * writes a log of its own. TrustSimCertificate needs StartSim to have run in HTTPS mode first,
 * because it copies the certificate path the simulator reported.
 */
#include "CPlatformFixture.h"

#include <fstream>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kvl/DPrintLog.h"

namespace PyrandelTest {

void CPlatformFixture::SetUp()
{
    // Every later path is built from this folder, so a folder that could not be created ends the
    // test here.
    ASSERT_TRUE(m_workDir.isValid());
    // The log target is shared by the whole process; keeping the previous file lets TearDown
    // restore it for the next test.
    m_strOldLogFile = kvl::DPrintLog::instance()->GetLogFile();
    kvl::DPrintLog::instance()->SetLogFile(WorkDir() + "/pyrandel.log");
}

void CPlatformFixture::TearDown()
{
    // Both sides' output is printed only when the test failed, so passing runs stay quiet.
    if (HasFailure())
        std::cerr << "--- simulator output ---\n"
                  << m_sim.Output().toStdString() << "\n--- host log ---\n"
                  << LogText() << std::endl;
    m_sim.Stop();
    kvl::DPrintLog::instance()->SetLogFile(m_strOldLogFile);
}

void CPlatformFixture::StartSim(bool bHttp)
{
    CSimProcess::Options options;
    options.bHttp = bHttp;
    QString strError;
    ASSERT_TRUE(m_sim.Start(options, &strError)) << strError.toStdString();
    ASSERT_GT(m_sim.Port(), 0);
    // Only HTTPS mode produces a certificate; an HTTP simulator has none to check.
    if (!bHttp) {
        ASSERT_FALSE(m_sim.CertPath().isEmpty());
    }
}

void CPlatformFixture::TrustSimCertificate()
{
    // Copy the certificate next to the client and name it relatively, as an installer would.
    const QString strTarget = QDir(m_workDir.path()).filePath("certs/platform-ca.pem");
    QDir().mkpath(QFileInfo(strTarget).path());
    // QFile::copy does not overwrite an existing file, so any leftover copy is removed first.
    QFile::remove(strTarget);
    ASSERT_TRUE(QFile::copy(m_sim.CertPath(), strTarget)) << m_sim.CertPath().toStdString();
    WriteLocalcfg("[Https]\nenable=1\ncaFile=certs/platform-ca.pem\n");
}

void CPlatformFixture::WriteLocalcfg(const std::string& strText)
{
    // trunc replaces the whole file, so each call sets the complete configuration instead of
    // appending to it.
    std::ofstream file(WorkDir() + "/Localcfg.ini", std::ios::binary | std::ios::trunc);
    file << strText;
}

Orvex::CPlatformSession::Options CPlatformFixture::SessionOptions() const
{
    Orvex::CPlatformSession::Options options;
    options.strWorkDir = WorkDir();
    options.nConnectTimeoutMs = 5000;
    options.nReadTimeoutMs = 30000;
    return options;
}

std::shared_ptr<Orvex::CPlatformSession> CPlatformFixture::NewSession() const
{
    return Orvex::CPlatformSession::Create(m_sim.Server().toStdString(), SessionOptions());
}

std::shared_ptr<Orvex::CPlatformSession> CPlatformFixture::LoggedInSession() const
{
    auto pSession = NewSession();
    std::string strMessage;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; after a failed login the session is still returned.
    const int nResult = pSession->Login(kUser, kPassword, &strMessage);
    EXPECT_EQ(nResult, Orvex::Platform_Ok) << strMessage;
    return pSession;
}

std::string CPlatformFixture::LogText() const
{
    std::ifstream file(WorkDir() + "/pyrandel.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int CPlatformFixture::UnusedPort()
{
    // Binding to port 0 lets the system choose a free loopback port, and getsockname reads back
    // which one it chose; nPort stays 0 when either call fails.
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t nLength = sizeof(address);
    int nPort = 0;
    if (bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        nPort = ntohs(address.sin_port);
    close(nSocket); // never listened: connecting is refused
    return nPort;
}

} // namespace PyrandelTest
