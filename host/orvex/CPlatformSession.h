#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "orvex/PlatformError.h"
#include "orvex/PlatformReply.h"
#include "orvex/PlatformSessionOptions.h"

namespace Orvex {

class CCancelFlag;
class CHttpTransport;

// The client's connection to one platform address ("HOST:PORT"): login, the token and the user it
// belongs to, and blocking JSON requests for the services built on it (device directory, REST
// pass-through, watchdog).
//
// Scheme and trust come from Localcfg.ini in the working folder: [Https] enable absent or 1 means https,
// anything else http; the server certificate is verified against the system CAs plus the PEM file of
// [Https] caFile (relative to the working folder unless absolute), TLS 1.2 or newer, host name checked.
//
// Thread-safe: every operation may be called from any thread; requests run in parallel and each blocks
// only its caller, until the platform answers or the time-outs pass. The token and the password never
// reach a log line.
class CPlatformSession
{
public:
    using Options = PlatformSessionOptions;
    using QueryList = std::vector<std::pair<std::string, std::string>>;

    // A new session, registered under a fresh small id until it is destroyed.
    static std::shared_ptr<CPlatformSession> Create(const std::string& strServer, const Options& options);
    static std::shared_ptr<CPlatformSession> Create(const std::string& strServer);
    // The live session with this id, or null.
    static std::shared_ptr<CPlatformSession> Find(int nSessionId);

    ~CPlatformSession();
    CPlatformSession(const CPlatformSession&) = delete;
    CPlatformSession& operator=(const CPlatformSession&) = delete;

    int GetSessionId() const { return m_nSessionId; }
    bool IsAddressValid() const { return m_bAddressValid; }
    const std::string& GetServer() const { return m_strServer; }
    const std::string& GetHost() const { return m_strHost; }
    int GetPort() const { return m_nPort; }
    bool IsHttps() const { return m_bHttps; }
    // "https://" or "http://".
    std::string GetUrlScheme() const;
    // "SCHEME://HOST:PORT" of the platform.
    std::string GetBaseUrl() const;
    // Absolute path of the extra trusted PEM file, empty when Localcfg.ini names none.
    const std::string& GetCaFile() const { return m_strCaFile; }

    // POST /videoService/accounts/authorize. Returns a PlatformError; pstrMessage receives a sentence
    // for the user (never the password). An answer without a token (Platform_NoToken) or whose token holds
    // a control character such as CR or LF (Platform_UnsafeToken) is refused: nothing is kept.
    int Login(const std::string& strUser, const std::string& strPassword, std::string* pstrMessage = nullptr);
    // Logs in again with the kept credentials (Platform_NotLoggedIn when none are kept). A set pCancel
    // ends the exchange at once.
    int Reauthorize(std::string* pstrMessage = nullptr, const CCancelFlag* pCancel = nullptr);
    // Forgets token and credentials.
    void Logout();
    bool IsLoggedIn() const;
    std::string GetToken() const;
    std::string GetUserId() const;
    std::string GetUserName() const;

    // One blocking request. strPath starts with '/' and is sent as it is; the query is percent-encoded
    // here. A non-empty strBody is sent as "application/json;charset=UTF-8". With bWithToken the token
    // travels as X-Subject-Token (Platform_NotLoggedIn without a login). Each request has an overall
    // deadline from the call: nTimeoutMs when > 0 (it also shortens the connect and read time-outs), else
    // connect plus read time-out; an answer still arriving then is a failure (Platform_NoAnswer). Answers
    // over a few megabytes are a failure too (Platform_BadReply). A set pCancel ends the request at once.
    PlatformReply Request(const std::string& strVerb, const std::string& strPath, const QueryList& query = QueryList(),
                          const std::string& strBody = std::string(), bool bWithToken = true, int nTimeoutMs = 0,
                          const CCancelFlag* pCancel = nullptr) const;
    PlatformReply RequestJson(const std::string& strVerb, const std::string& strPath, const QueryList& query,
                              const Json::Value& body, bool bWithToken = true) const;

    // Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX.
    static std::string PercentEncode(const std::string& strText);
    // "a=1&b=x%20y", empty for an empty list.
    static std::string BuildQuery(const QueryList& query);

private:
    CPlatformSession(const std::string& strServer, const Options& options);
    bool ParseServer(const std::string& strServer);
    void ReadLocalConfig(const std::string& strWorkDir);
    int Authorize(const std::string& strUser, const std::string& strPassword, std::string& strMessage,
                  const CCancelFlag* pCancel = nullptr);

    const int m_nSessionId;
    const Options m_options;
    std::string m_strServer;
    std::string m_strHost;
    int m_nPort = 0;
    bool m_bAddressValid = false;
    bool m_bHttps = true;
    std::string m_strCaFile;
    std::unique_ptr<CHttpTransport> m_pTransport;

    std::mutex m_mutexLogin;    // one login at a time
    mutable std::mutex m_mutex; // guards the login state below
    std::string m_strToken;
    std::string m_strUserId;
    std::string m_strUserName;
    std::string m_strLoginUser;
    std::string m_strPassword; // only with Options::bKeepCredentials; wiped on logout
};

} // namespace Orvex
