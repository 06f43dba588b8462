/*
 * Brings up a simulator process and a host service stack logged in to it. Start runs in order:
 * simulator start, optional rights hold, change of current directory to the work folder, writing
 * Localcfg.ini there, then starting CHostServices against the simulator. Stop undoes this: it
 * stops the services, releases a held rights request, stops the simulator and restores the old
 * directory. Request is the HTTPS channel to the simulator's /sim endpoints that ReleaseRights,
 * Publish and Handled use.
 */
#include "CSimServices.h"

#include <QDir>
#include <QFile>

#include <httplib.h>

#include "composition/CHostServices.h"

namespace PyrandelTest {

CSimServices::CSimServices() = default;

CSimServices::~CSimServices()
{
    Stop();
}

bool CSimServices::Start(const Options& options, QString* pError)
{
    CSimProcess::Options simOptions;
    simOptions.extraArgs = options.simArgs;
    if (!m_sim.Start(simOptions, pError))
        return false;
    std::string strHold;
    // A hold of 0 or less skips the request; any status but 200, including 0 from a failed
    // connection, fails Start with the answer text.
    if (options.nRightsHoldMs > 0
        && Request("POST", "/sim/rights/hold?ms=" + std::to_string(options.nRightsHoldMs), "", strHold) != 200) {
        if (pError)
            *pError = QString::fromStdString("the simulator does not hold rights requests: " + strHold);
        return false;
    }
    // Set only after the hold succeeded, so Stop releases rights only when a hold was asked for.
    m_bRightsHeld = options.nRightsHoldMs > 0;
    // A Start that fails after this point leaves the directory changed until Stop restores it.
    m_strOldDir = QDir::currentPath();
    QDir::setCurrent(m_work.path());
    QFile config(m_work.filePath("Localcfg.ini"));
    if (!config.open(QIODevice::WriteOnly)) {
        if (pError)
            *pError = "cannot write Localcfg.ini";
        return false;
    }
    // The file goes into the work folder, now the current directory, and enables HTTPS with the
    // simulator's certificate as the CA file.
    config.write(QString("[Https]\nenable=1\ncaFile=%1\n").arg(m_sim.CertPath()).toUtf8());
    config.close();

    Orvex::CHostServices::Options serviceOptions;
    serviceOptions.session.strWorkDir = m_work.path().toStdString();
    serviceOptions.nWatchdogIntervalMs = options.nWatchdogIntervalMs;
    m_pServices = std::make_unique<Orvex::CHostServices>(serviceOptions);
    std::string strMessage;
    if (m_pServices->Start(m_sim.Server().toStdString(), options.strUser, options.strPassword, strMessage) != 0) {
        if (pError)
            *pError = QString::fromStdString("login failed: " + strMessage);
        return false;
    }
    return true;
}

bool CSimServices::ReleaseRights() const
{
    std::string strAnswer;
    return Request("POST", "/sim/rights/hold?ms=0", "", strAnswer) == 200;
}

void CSimServices::Stop()
{
    if (m_pServices) {
        m_pServices->Stop();
        m_pServices.reset();
    }
    // A held request would keep the simulator from ending promptly.
    if (m_bRightsHeld)
        ReleaseRights();
    m_bRightsHeld = false;
    m_sim.Stop();
    // Empty when Start never changed directory or Stop already restored it, so a second Stop, such
    // as the destructor's, leaves the directory alone.
    if (!m_strOldDir.isEmpty()) {
        QDir::setCurrent(m_strOldDir);
        m_strOldDir.clear();
    }
}

int CSimServices::Request(const std::string& strMethod, const std::string& strPath, const std::string& strBody,
                          std::string& strAnswer) const
{
    // Each call builds a fresh client that trusts only the simulator's certificate, with
    // verification on and a 30 second read timeout.
    httplib::SSLClient client("127.0.0.1", m_sim.Port());
    client.set_ca_cert_path(m_sim.CertPath().toStdString().c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(30, 0);
    // Any method other than POST or PUT is sent as a GET without the body.
    httplib::Result result = strMethod == "POST"  ? client.Post(strPath, strBody, "application/json")
                             : strMethod == "PUT" ? client.Put(strPath, strBody, "application/json")
                                                  : client.Get(strPath);
    // A transport failure returns 0 with the error text in strAnswer, so callers comparing against
    // 200 treat it as failure.
    if (!result) {
        strAnswer = httplib::to_string(result.error());
        return 0;
    }
    strAnswer = result->body;
    return result->status;
}

bool CSimServices::Publish(const Json::Value& alarms, std::string* pAnswer) const
{
    Json::StreamWriterBuilder builder;
    std::string strAnswer;
    const int nStatus = Request("POST", "/sim/alarms", Json::writeString(builder, alarms), strAnswer);
    if (pAnswer)
        *pAnswer = strAnswer;
    return nStatus == 200;
}

Json::Value CSimServices::Handled() const
{
    std::string strAnswer;
    // A non-200 status and an unparsable body both yield a null Json::Value.
    if (Request("GET", "/sim/handled", std::string(), strAnswer) != 200)
        return Json::Value();
    Json::Value root;
    std::string strErrors;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    if (!pReader->parse(strAnswer.data(), strAnswer.data() + strAnswer.size(), &root, &strErrors))
        return Json::Value();
    return root;
}

} // namespace PyrandelTest
