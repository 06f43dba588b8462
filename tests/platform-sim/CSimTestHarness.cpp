/*
 * Runs a simulator server in-process for tests and wraps cpp-httplib requests to it. The
 * constructor only fills the options and may seed an accounts file in the temporary data folder.
 * Start builds the server from those options, so option changes must come before it. Each request
 * helper builds a fresh client, adds the token header when a token is given, and returns the raw
 * result. Login and Publish parse the JSON reply and return an empty token or -1 on any failure.
 */
#include "CSimTestHarness.h"

#include "CSimJson.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace PyrandelSimTest {

CSimTestHarness::CSimTestHarness(bool bHttps, bool bDemoAccounts)
{
    // Port 0 lets the system pick a free port; clients read the real one back through Port().
    m_options.m_nPort = 0;
    m_options.m_bHttp = !bHttps;
    m_options.m_strDataDir = DataDir();
    // Small pictures keep the tests quick; the size is still checked.
    m_options.m_nPictureWidth = 320;
    m_options.m_nPictureHeight = 180;
    // The seeded file must be in the data folder before Start, since the server reads the folder
    // from the options.
    if (!bDemoAccounts) {
        std::ofstream file(DataDir() + "/accounts.json");
        file << R"({"accounts":[{"userName":"admin","password":"admin123","userId":"1"},)"
             << R"({"userName":"operator","password":"operator123","userId":"2"}]})";
    }
}

CSimTestHarness::~CSimTestHarness()
{
    Stop();
}

bool CSimTestHarness::Start()
{
    // Each Start makes a new server from the options as they are now, replacing any earlier one.
    m_pServer = std::make_unique<PyrandelSim::CSimServer>(m_options);
    m_strError.clear();
    return m_pServer->Start(m_strError);
}

void CSimTestHarness::Stop()
{
    // Stop without a prior Start does nothing, which also keeps the destructor harmless.
    if (m_pServer)
        m_pServer->Stop();
}

std::unique_ptr<httplib::ClientImpl> CSimTestHarness::Client() const
{
    std::unique_ptr<httplib::ClientImpl> pClient;
    // The HTTPS client trusts only the simulator's own certificate file, so a handshake with any
    // other certificate fails.
    if (m_options.m_bHttp) {
        pClient = std::make_unique<httplib::ClientImpl>("127.0.0.1", m_pServer->Port());
    } else {
        auto pSsl = std::make_unique<httplib::SSLClient>("127.0.0.1", m_pServer->Port());
        pSsl->set_ca_cert_path(m_pServer->CertificatePath().c_str());
        pSsl->enable_server_certificate_verification(true);
        pClient = std::move(pSsl);
    }
    // The read time-out outlasts the minute-long polls so they are not cut off client-side.
    pClient->set_read_timeout(std::chrono::seconds(90));
    pClient->set_connection_timeout(std::chrono::seconds(30));
    return pClient;
}

httplib::Headers CSimTestHarness::TokenHeaders(const std::string& strToken)
{
    httplib::Headers headers;
    // An empty token sends no header at all, which lets tests make unauthenticated requests.
    if (!strToken.empty())
        headers.emplace("X-Subject-Token", strToken);
    return headers;
}

std::string CSimTestHarness::Login(const std::string& strUser, const std::string& strPassword) const
{
    Json::Value body(Json::objectValue);
    body["userName"] = strUser;
    body["password"] = strPassword;
    const auto res = Post("/videoService/accounts/authorize", Compact(body));
    if (!res || res->status != 200)
        return std::string();
    // A missing token field reads as a null value, which asString turns into an empty string.
    return ParseJson(res->body)["data"]["token"].asString();
}

httplib::Result CSimTestHarness::Get(const std::string& strPath, const std::string& strToken) const
{
    // A new client per call means no connection is reused between requests.
    return Client()->Get(strPath, TokenHeaders(strToken));
}

httplib::Result CSimTestHarness::Post(const std::string& strPath, const std::string& strBody,
                                      const std::string& strToken) const
{
    return Client()->Post(strPath, TokenHeaders(strToken), strBody, "application/json;charset=UTF-8");
}

httplib::Result CSimTestHarness::Put(const std::string& strPath, const std::string& strBody,
                                     const std::string& strToken) const
{
    return Client()->Put(strPath, TokenHeaders(strToken), strBody, "application/json;charset=UTF-8");
}

long long CSimTestHarness::Publish(const Json::Value& alarms) const
{
    const auto res = Post("/sim/alarms", Compact(alarms));
    if (!res || res->status != 200)
        return -1;
    return ParseJson(res->body)["firstMsgId"].asInt64();
}

Json::Value CSimTestHarness::ParseJson(const std::string& strText)
{
    Json::Value value;
    std::string strError;
    // A parse failure returns a null value, so callers' member lookups give null instead of stale
    // data.
    if (!PyrandelSim::CSimJson::Parse(strText, value, strError))
        return Json::Value();
    return value;
}

std::string CSimTestHarness::Compact(const Json::Value& value)
{
    return PyrandelSim::CSimJson::Compact(value);
}

std::string CSimTestHarness::PercentEncodeAll(const std::string& strText)
{
    std::string strEncoded;
    for (unsigned char c : strText) {
        char aByte[4];
        // Each byte becomes three characters plus a terminator, which fits the four-byte buffer:
        // "a-" becomes "%61%2D".
        std::snprintf(aByte, sizeof(aByte), "%%%02X", c);
        strEncoded += aByte;
    }
    return strEncoded;
}

} // namespace PyrandelSimTest
