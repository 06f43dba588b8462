/*
 * Implements the platform session. Construction parses "HOST:PORT", reads Localcfg.ini and builds
 * the HTTP transport from the result; after that the address and scheme never change. Sessions
 * exist only through Create, which files each one in a process-wide registry of weak pointers
 * keyed by a rising id, so Find can reach a session from its id without keeping it alive. Login
 * and Reauthorize are serialized by m_mutexLogin and both go through Authorize, which posts the
 * credentials through Request and stores the login state under m_mutex only when the token is
 * usable. Secrets copied into local strings are overwritten with Wipe once used.
 */
#include "orvex/CPlatformSession.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <vector>

#include <openssl/crypto.h>
#include <unistd.h>

#include "common/CIniFile.h"
#include "common/JsonMember.h"
#include "common/TextUtil.h"
#include "kvl/HostLog.h"
#include "orvex/CExchangeWatch.h"
#include "orvex/CHttpTransport.h"

namespace Orvex {

namespace {

const char* const kAuthorizePath = "/videoService/accounts/authorize";
const char* const kJsonContentType = "application/json;charset=UTF-8";

// Sessions by id, so calls that carry only the id (the REST pass-through) find their session.
struct SessionRegistry
{
    std::mutex mutex;
    // Weak pointers, so the registry never keeps a session alive; an entry whose session is gone
    // reads as null in Find.
    std::map<int, std::weak_ptr<CPlatformSession>> mapSession;
    // Ids start at 1 and only grow, so an old id never reaches a newer session.
    int nNextId = 1;
};

SessionRegistry& Registry()
{
    static SessionRegistry* s_pRegistry = new SessionRegistry(); // outlives sessions destroyed at exit
    return *s_pRegistry;
}

int NextSessionId()
{
    SessionRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.nNextId++;
}

// getcwd fails when the path does not fit the 4096-byte buffer or the folder is gone; the relative
// "." is used then.
std::string CurrentFolder()
{
    std::vector<char> vecBuffer(4096);
    return getcwd(vecBuffer.data(), vecBuffer.size()) != nullptr ? std::string(vecBuffer.data()) : std::string(".");
}

// Digits only, at most five, then the range check: "8443" gives 8443, "0" and "70000" fail, and
// "+80" fails at the digit check. Leading zeros pass, so "00080" gives 80.
bool ParsePort(const std::string& strText, int& nPort)
{
    if (strText.empty() || strText.size() > 5)
        return false;
    for (char c : strText) {
        if (c < '0' || c > '9')
            return false;
    }
    nPort = std::atoi(strText.c_str());
    return nPort >= 1 && nPort <= 65535;
}

// ASCII only, whatever the process locale says about other bytes.
bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsHostNameChar(char c)
{
    return IsAsciiAlnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// "1" (or any text reading as the number 1) keeps https; anything else set means http.
bool HttpsEnabled(const Common::CIniFile& ini)
{
    // An absent key gives true and an empty value gives false. strtol skips leading blanks and
    // must consume the whole rest, so " 1" and "01" read as 1 and keep https, while "1x", "true"
    // and "2" turn it off.
    if (!ini.Contains("Https", "enable"))
        return true;
    const std::string strValue = ini.Value("Https", "enable");
    if (strValue.empty())
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const long nValue = std::strtol(strValue.c_str(), &pEnd, 10);
    return errno == 0 && pEnd != nullptr && *pEnd == '\0' && nValue == 1;
}

// Compact one-line JSON; emitUTF8 writes non-ASCII characters as raw UTF-8 rather than as escapes.
std::string JsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Control characters (CR and LF above all) would change the header the token is written into.
bool IsUsableToken(const std::string& strToken)
{
    // Bytes 0x80 and above pass, so UTF-8 text in a token is kept; tab, CR, LF and DEL are
    // refused.
    for (unsigned char c : strToken) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// OPENSSL_cleanse overwrites the bytes in a way the optimizer may not drop, and only then is the
// string emptied.
void Wipe(std::string& strSecret)
{
    if (!strSecret.empty())
        OPENSSL_cleanse(&strSecret[0], strSecret.size());
    strSecret.clear();
}

} // namespace

// The constructor is private, so every session is made here and registered before any caller sees
// it. Only the returned shared pointer and its copies keep the session alive.
std::shared_ptr<CPlatformSession> CPlatformSession::Create(const std::string& strServer, const Options& options)
{
    std::shared_ptr<CPlatformSession> pSession(new CPlatformSession(strServer, options));
    SessionRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.mapSession[pSession->m_nSessionId] = pSession;
    return pSession;
}

std::shared_ptr<CPlatformSession> CPlatformSession::Create(const std::string& strServer)
{
    return Create(strServer, Options());
}

// lock() turns an entry whose session has been destroyed into null; an unknown id gives null too.
std::shared_ptr<CPlatformSession> CPlatformSession::Find(int nSessionId)
{
    SessionRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.mapSession.find(nSessionId);
    return it == registry.mapSession.end() ? nullptr : it->second.lock();
}

// An invalid address is logged but does not fail construction. The session exists, IsAddressValid
// reports false, and Request and Authorize answer Platform_BadAddress without touching the
// transport.
CPlatformSession::CPlatformSession(const std::string& strServer, const Options& options)
    : m_nSessionId(NextSessionId())
    , m_options(options)
    , m_strServer(Common::Trim(strServer))
{
    m_bAddressValid = ParseServer(m_strServer);
    if (!m_bAddressValid)
        HOST_LOG_ERROR("platform address \"%s\" is not HOST:PORT", m_strServer.c_str());
    ReadLocalConfig(options.strWorkDir.empty() ? CurrentFolder() : options.strWorkDir);

    // Built last because it copies the host, port, scheme and CA file that ParseServer and
    // ReadLocalConfig set just above.
    CHttpTransport::Settings settings;
    settings.strHost = m_strHost;
    settings.nPort = m_nPort;
    settings.bHttps = m_bHttps;
    settings.strCaFile = m_strCaFile;
    settings.nConnectTimeoutMs = options.nConnectTimeoutMs;
    settings.nReadTimeoutMs = options.nReadTimeoutMs;
    m_pTransport.reset(new CHttpTransport(settings));
}

// Secrets are wiped under m_mutex. When the destructor runs, the last shared pointer is already
// gone, so this session's registry entry reads as expired and is erased; the expired check leaves
// any live entry in place.
CPlatformSession::~CPlatformSession()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Wipe(m_strPassword);
        Wipe(m_strToken);
    }
    SessionRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.mapSession.find(m_nSessionId);
    if (it != registry.mapSession.end() && it->second.expired())
        registry.mapSession.erase(it);
}

// Two forms are accepted. In "[fe80::1]:8443" the host is the text between the brackets, limited
// to hex digits, ':' and '.', and a ':' must follow the ']'. In "srv-1:80" there must be exactly
// one ':', not the first character, and the host may hold only ASCII letters, digits, '.', '-' and
// '_'. The members change only when the port parses too, so a failure leaves the host empty and
// the port 0.
bool CPlatformSession::ParseServer(const std::string& strServer)
{
    std::string strHost;
    std::string strPort;
    if (!strServer.empty() && strServer.front() == '[') {
        const size_t nClose = strServer.find(']');
        if (nClose == std::string::npos || nClose + 1 >= strServer.size() || strServer[nClose + 1] != ':')
            return false;
        strHost = strServer.substr(1, nClose - 1);
        strPort = strServer.substr(nClose + 2);
        if (strHost.empty() || strHost.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return false;
    } else {
        const size_t nColon = strServer.find(':');
        if (nColon == std::string::npos || nColon == 0 || strServer.find(':', nColon + 1) != std::string::npos)
            return false;
        strHost = strServer.substr(0, nColon);
        strPort = strServer.substr(nColon + 1);
        for (char c : strHost) {
            if (!IsHostNameChar(c))
                return false;
        }
    }
    int nPort = 0;
    if (!ParsePort(strPort, nPort))
        return false;
    m_strHost = strHost;
    m_nPort = nPort;
    return true;
}

void CPlatformSession::ReadLocalConfig(const std::string& strWorkDir)
{
    Common::CIniFile ini;
    ini.Load(strWorkDir + "/Localcfg.ini"); // a missing file means the defaults
    m_bHttps = HttpsEnabled(ini);
    // A relative path is joined to the working folder, so "certs/ca.pem" in /opt/app becomes
    // "/opt/app/certs/ca.pem"; an absolute path is kept as it is.
    const std::string strCaFile = ini.Value("Https", "caFile");
    if (!strCaFile.empty())
        m_strCaFile = strCaFile.front() == '/' ? strCaFile : strWorkDir + "/" + strCaFile;
}

std::string CPlatformSession::GetUrlScheme() const
{
    return m_bHttps ? "https://" : "http://";
}

std::string CPlatformSession::GetBaseUrl() const
{
    const bool bIpv6 = m_strHost.find(':') != std::string::npos;
    return GetUrlScheme() + (bIpv6 ? "[" + m_strHost + "]" : m_strHost) + ":" + std::to_string(m_nPort);
}

int CPlatformSession::Login(const std::string& strUser, const std::string& strPassword, std::string* pstrMessage)
{
    // Held across the whole exchange so that two logins, or a login and a Reauthorize, cannot
    // interleave their token and credential updates.
    std::lock_guard<std::mutex> loginLock(m_mutexLogin);
    std::string strMessage;
    const int nResult = Authorize(strUser, strPassword, strMessage);
    // On failure nothing here changes: the previous token, user and kept password stay as they
    // were.
    if (nResult == Platform_Ok) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The old password goes first, so a login without bKeepCredentials leaves none kept and a
        // later Reauthorize reports Platform_NotLoggedIn.
        Wipe(m_strPassword);
        m_strLoginUser = strUser;
        if (m_options.bKeepCredentials)
            m_strPassword = strPassword;
    }
    if (pstrMessage != nullptr)
        *pstrMessage = strMessage;
    return nResult;
}

int CPlatformSession::Reauthorize(std::string* pstrMessage, const CCancelFlag* pCancel)
{
    std::lock_guard<std::mutex> loginLock(m_mutexLogin);
    std::string strUser;
    std::string strPassword;
    {
        // Copied under m_mutex and released before Authorize, which takes m_mutex itself;
        // std::mutex is not recursive, so holding it across the call would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        strUser = m_strLoginUser;
        strPassword = m_strPassword;
    }
    std::string strMessage;
    int nResult = Platform_NotLoggedIn;
    if (strUser.empty() || strPassword.empty())
        strMessage = "No credentials are kept for " + m_strServer + "; log in again.";
    else
        nResult = Authorize(strUser, strPassword, strMessage, pCancel);
    // The local copy of the password is overwritten whatever the outcome.
    Wipe(strPassword);
    if (pstrMessage != nullptr)
        *pstrMessage = strMessage;
    return nResult;
}

int CPlatformSession::Authorize(const std::string& strUser, const std::string& strPassword, std::string& strMessage,
                                const CCancelFlag* pCancel)
{
    if (!m_bAddressValid) {
        strMessage = "The platform address \"" + m_strServer + "\" is not HOST:PORT.";
        return Platform_BadAddress;
    }

    Json::Value body(Json::objectValue);
    body["userName"] = strUser;
    body["password"] = strPassword;
    std::string strBody = JsonText(body);
    // bWithToken is false because the login itself carries no token. The body holds the password,
    // so it is wiped right after sending.
    PlatformReply reply = Request("POST", kAuthorizePath, QueryList(), strBody, false, 0, pCancel);
    Wipe(strBody);
    body["password"] = "";

    int nResult = Platform_Ok;
    // The checks run in order and the first match wins: no answer (the transport's error), then
    // HTTP 401 or API code 1003 as wrong credentials, then any other unsuccessful reply, then a
    // missing or unusable token.
    if (!reply.HasAnswer()) {
        nResult = reply.nError;
        strMessage = reply.strMessage;
    } else if (reply.nHttpStatus == 401 || reply.GetApiCode() == 1003) {
        nResult = Platform_BadCredentials;
        strMessage = "The platform at " + m_strServer + " refused the login of \"" + strUser
                     + "\": wrong user name or password.";
    } else if (!reply.IsSuccess()) {
        nResult = Platform_BadReply;
        strMessage = "The platform at " + m_strServer + " refused the login (HTTP " + std::to_string(reply.nHttpStatus)
                     + ", code " + std::to_string(reply.GetApiCode())
                     + (reply.GetApiDesc().empty() ? std::string() : ": " + reply.GetApiDesc()) + ").";
    } else if (Common::JsonMemberText(reply.GetData(), "token").empty()) {
        nResult = Platform_NoToken;
        strMessage = "The platform at " + m_strServer + " accepted the login but sent no token.";
    } else if (!IsUsableToken(Common::JsonMemberText(reply.GetData(), "token"))) {
        // The token goes into a header of every request: a line break in it would add headers or requests.
        nResult = Platform_UnsafeToken;
        strMessage = "The platform at " + m_strServer
                     + " sent a token holding a line break or another control character; it is not used.";
    }

    if (nResult != Platform_Ok) {
        HOST_LOG_ERROR("login of \"%s\" to %s failed (%s): %s", strUser.c_str(), m_strServer.c_str(),
                       PlatformErrorName(nResult), strMessage.c_str());
        return nResult;
    }

    // Only now is the state replaced, in one locked block, so readers never see a new token with
    // the old user id. A missing userName falls back to the name given at login.
    const Json::Value& data = reply.GetData();
    std::string strUserName = Common::JsonMemberText(data, "userName");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Wipe(m_strToken);
        m_strToken = Common::JsonMemberText(data, "token");
        m_strUserId = Common::JsonMemberText(data, "userId");
        m_strUserName = strUserName.empty() ? strUser : strUserName;
    }
    strMessage = "Logged in to " + m_strServer + " as \"" + (strUserName.empty() ? strUser : strUserName) + "\".";
    HOST_LOG_INFO("user \"%s\" logged in to %s%s:%d (user id %s)", strUser.c_str(), GetUrlScheme().c_str(),
                  m_strHost.c_str(), m_nPort, Common::JsonMemberText(data, "userId").c_str());
    return Platform_Ok;
}

// m_strUserId and m_strUserName are kept, but IsLoggedIn looks only at the token, so it reports
// false after this.
void CPlatformSession::Logout()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Wipe(m_strToken);
    Wipe(m_strPassword);
    m_strLoginUser.clear();
}

bool CPlatformSession::IsLoggedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_strToken.empty();
}

std::string CPlatformSession::GetToken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strToken;
}

std::string CPlatformSession::GetUserId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strUserId;
}

std::string CPlatformSession::GetUserName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strUserName;
}

// Fails before any network traffic on a bad address or, with bWithToken, on an empty token.
// Otherwise it builds the headers and target, sends, wipes the header values, and reads the body
// only when the platform answered.
PlatformReply CPlatformSession::Request(const std::string& strVerb, const std::string& strPath, const QueryList& query,
                                        const std::string& strBody, bool bWithToken, int nTimeoutMs,
                                        const CCancelFlag* pCancel) const
{
    PlatformReply reply;
    if (!m_bAddressValid) {
        reply.nError = Platform_BadAddress;
        reply.strMessage = "The platform address \"" + m_strServer + "\" is not HOST:PORT.";
        return reply;
    }

    CHttpTransport::HeaderList headers;
    headers.emplace_back("Accept", "application/json");
    if (bWithToken) {
        // A private copy taken under m_mutex, so a concurrent Login or Logout cannot change it
        // mid-request; it is wiped once it has been copied into the header.
        std::string strToken = GetToken();
        if (strToken.empty()) {
            reply.nError = Platform_NotLoggedIn;
            reply.strMessage = "Not logged in to " + m_strServer + ".";
            return reply;
        }
        headers.emplace_back("X-Subject-Token", strToken);
        Wipe(strToken);
    }

    // An empty path becomes "/". The query joins with '&' when the path already holds a '?':
    // "/a?x=1" plus {"y","2"} gives "/a?x=1&y=2".
    std::string strTarget = strPath.empty() ? std::string("/") : strPath;
    if (!query.empty())
        strTarget += (strTarget.find('?') == std::string::npos ? "?" : "&") + BuildQuery(query);

    const auto tpStart = std::chrono::steady_clock::now();
    reply = m_pTransport->Send(strVerb, strTarget, headers, strBody, kJsonContentType, nTimeoutMs, pCancel);
    const auto nElapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tpStart).count();
    // The header values include the token, so all of them are overwritten after sending.
    for (auto& header : headers)
        Wipe(header.second);

    if (reply.HasAnswer()) {
        reply.ReadBody();
        // Only the path is logged, never the query or the headers.
        HOST_LOG_DEBUG("%s %s -> HTTP %d (%lld ms)", strVerb.c_str(), strPath.c_str(), reply.nHttpStatus,
                       static_cast<long long>(nElapsedMs));
    } else {
        HOST_LOG_DEBUG("%s %s -> %s (%lld ms)", strVerb.c_str(), strPath.c_str(), PlatformErrorName(reply.nError),
                       static_cast<long long>(nElapsedMs));
    }
    return reply;
}

PlatformReply CPlatformSession::RequestJson(const std::string& strVerb, const std::string& strPath,
                                            const QueryList& query, const Json::Value& body, bool bWithToken) const
{
    // No time-out or cancel flag is passed, so the deadline is the connect time-out plus the read
    // time-out.
    return Request(strVerb, strPath, query, JsonText(body), bWithToken);
}

std::string CPlatformSession::PercentEncode(const std::string& strText)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string strEncoded;
    strEncoded.reserve(strText.size() * 3);
    for (unsigned char c : strText) {
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            strEncoded += static_cast<char>(c);
        } else {
            // Each other byte becomes '%' and two upper-case hex digits, high nibble first: a
            // space gives "%20", and the UTF-8 bytes of "é" give "%C3%A9". Reserving three times
            // the length covers this worst case.
            strEncoded += '%';
            strEncoded += kHex[c >> 4];
            strEncoded += kHex[c & 0x0F];
        }
    }
    return strEncoded;
}

// Keys and values are both encoded, and pairs keep their order, duplicates included:
// {{"k","a&b"},{"k","2"}} gives "k=a%26b&k=2".
std::string CPlatformSession::BuildQuery(const QueryList& query)
{
    std::string strQuery;
    for (const auto& item : query) {
        if (!strQuery.empty())
            strQuery += '&';
        strQuery += PercentEncode(item.first) + '=' + PercentEncode(item.second);
    }
    return strQuery;
}

} // namespace Orvex
