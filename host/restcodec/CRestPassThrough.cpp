/*
 * Forwards a caller-built REST request (verb, URI, body) over a platform session found by its id,
 * then copies the answer into the caller's response. Send checks the verb and URI, looks up the
 * session, logs and drops any extra headers, and turns the URI into a valid request target with
 * RequestTarget before the session sends it. When an answer arrives, FillResponse stores the HTTP
 * status, the raw body and the envelope's code, desc and data. DataPassThroughJson wraps Send so
 * that a std::exception becomes Platform_Failed. Error logs print the URI through PathOf, which
 * drops its query.
 */
#include "restcodec/CRestPassThrough.h"

#include <exception>
#include <string>
#include <strings.h>

#include "kvl/CJsonReader.h"
#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"
#include "restcodec/CRecordJson.h"

namespace Orvex {

namespace {

// IsValidVerb refuses verbs longer than this.
const size_t kMaxVerbLength = 16;
// Longer limits than this are taken for a caller's mistake: the session's own time-outs apply.
const int kMaxTimeoutSeconds = 24 * 3600;

bool IsHexDigit(char c)
{
    // Both letter cases count, so "%2f" and "%2F" are both kept as escapes.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Characters RFC 3986 allows in a path and query as they are ('%' is handled apart).
bool IsTargetChar(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    // '%' is absent on purpose; space, '#', '{' and the like are encoded by RequestTarget.
    static const char kAllowed[] = "-._~!$&'()*+,;=:@/?";
    // The search spans the set without its terminator, and NUL is refused outright.
    return c != '\0' && std::char_traits<char>::find(kAllowed, sizeof(kAllowed) - 1, static_cast<char>(c)) != nullptr;
}

const Json::Value* MemberOf(const PlatformReply& reply, const char* szName)
{
    // nullptr when the body was not parsed as JSON or lacks the member.
    return reply.bJson ? kvl::CJsonReader::Member(reply.jsonBody, szName) : nullptr;
}

std::string PathOf(const std::string& strUri)
{
    // Log lines carry only the path part, so query values do not reach the log.
    return strUri.substr(0, strUri.find('?'));
}

} // namespace

int CRestPassThrough::Send(int nSessionId, const CHeadParamList* pHeaders, PSDKRequest* pRequest,
                           PSDKResponse* pResponse, int nTimeoutSeconds)
{
    // The response is left untouched here, so nothing can be written through a null pointer.
    if (pRequest == nullptr || pResponse == nullptr) {
        HOST_LOG_ERROR("REST pass-through called without %s", pRequest == nullptr ? "a request" : "a response");
        return Platform_Failed;
    }
    const std::string strVerb = const_string_data(pRequest->strVerb);
    const std::string strUri = const_string_data(pRequest->strUri);
    if (!IsValidVerb(strVerb) || strUri.empty() || strUri.front() != '/') {
        HOST_LOG_ERROR("REST request \"%s\" \"%s\" refused: the verb must be letters and the URI an absolute path",
                       strVerb.c_str(), PathOf(strUri).c_str());
        return Platform_Failed;
    }

    const std::shared_ptr<CPlatformSession> pSession = CPlatformSession::Find(nSessionId);
    if (!pSession) {
        HOST_LOG_ERROR("REST %s %s: no platform session %d", strVerb.c_str(), PathOf(strUri).c_str(), nSessionId);
        // A separate code lets callers tell an unknown session id apart from a malformed request.
        return Platform_NotLoggedIn;
    }
    if (pHeaders != nullptr && !pHeaders->IsEmpty()) {
        // The session sets the headers of its requests itself (token, content type).
        HOST_LOG_ERROR("REST %s %s: %zu extra header(s) not supported by the session, sent without them",
                       strVerb.c_str(), PathOf(strUri).c_str(), pHeaders->Size());
    }

    // GET carries its parameters in the URI; a body there is not part of the API.
    const bool bWithBody = strcasecmp(strVerb.c_str(), "GET") != 0 && strcasecmp(strVerb.c_str(), "HEAD") != 0;
    // strcasecmp makes "get" and "head" drop the body as well.
    const std::string strBody = bWithBody ? const_string_data(pRequest->strBody) : std::string();
    // The URI already holds its encoded query: pass it as the path so nothing is encoded twice.
    const int nTimeoutMs = nTimeoutSeconds > 0 && nTimeoutSeconds < kMaxTimeoutSeconds ? nTimeoutSeconds * 1000 : 0;
    // The query list is empty because the query already sits inside the target.
    const PlatformReply reply = pSession->Request(strVerb, RequestTarget(strUri), CPlatformSession::QueryList(),
                                                  strBody, true, nTimeoutMs);
    if (!reply.HasAnswer()) {
        HOST_LOG_ERROR("REST %s %s failed (%s): %s", strVerb.c_str(), PathOf(strUri).c_str(),
                       PlatformErrorName(reply.nError), reply.strMessage.c_str());
        // When no answer arrived, the session's error is returned and the response stays unfilled.
        return reply.nError;
    }
    FillResponse(reply, pResponse);
    return Platform_Ok;
}

bool CRestPassThrough::IsValidVerb(const std::string& strVerb)
{
    // "PATCH" passes, while "M-SEARCH" fails on its '-' and an empty verb fails here.
    if (strVerb.empty() || strVerb.size() > kMaxVerbLength)
        return false;
    for (char c : strVerb) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

std::string CRestPassThrough::RequestTarget(const std::string& strUri)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string strTarget;
    strTarget.reserve(strUri.size());
    for (size_t i = 0; i < strUri.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strUri[i]);
        // "%2F" counts as an escape and is copied as it is. A lone "%", "%zz" or a "%4" at the end
        // is not, so its '%' becomes "%25".
        const bool bEscape = c == '%' && i + 2 < strUri.size() && IsHexDigit(strUri[i + 1])
                             && IsHexDigit(strUri[i + 2]);
        if (IsTargetChar(c) || bEscape) {
            strTarget += static_cast<char>(c);
        } else {
            strTarget += '%';
            // High nibble first: a space (0x20) becomes "%20" and byte 0xC3 becomes "%C3".
            strTarget += kHex[c >> 4];
            strTarget += kHex[c & 0x0F];
        }
    }
    return strTarget;
}

void CRestPassThrough::FillResponse(const PlatformReply& reply, PSDKResponse* pResponse)
{
    // The status and raw body are copied whatever the body holds, envelope or not.
    pResponse->nHttpCode = reply.nHttpStatus;
    SetString(pResponse->strRawBody, reply.strBody.c_str());

    // Only an object with an integer "code" is an envelope; any other answer has no API code or data.
    const Json::Value* pCode = MemberOf(reply, "code");
    int nCode = 0;
    // isInt comes first, so a fractional or string "code" makes no envelope and nApiCode stays 0.
    const bool bEnvelope = pCode != nullptr && pCode->isInt() && kvl::CJsonReader::ToInt(*pCode, nCode);
    pResponse->nApiCode = bEnvelope ? nCode : 0;

    const Json::Value* pDesc = bEnvelope ? MemberOf(reply, "desc") : nullptr;
    std::string strDesc;
    const bool bDesc = pDesc != nullptr && kvl::CJsonReader::ToString(*pDesc, strDesc);
    // The same desc text goes into both slots. Without desc, both become null, because
    // const_string_new returns null for null text.
    SetString(pResponse->strApiDesc, bDesc ? strDesc.c_str() : nullptr);
    SetString(pResponse->strApiMessage, bDesc ? strDesc.c_str() : nullptr);

    const Json::Value* pData = bEnvelope ? MemberOf(reply, "data") : nullptr;
    // Data is rewritten as compact JSON. The temporary's c_str lives until the end of the full
    // expression, so SetString copies it before it is freed. Missing or null data leaves the slot
    // null.
    SetString(pResponse->strData, pData != nullptr && !pData->isNull() ? CRecordJson::Write(*pData).c_str() : nullptr);
}

void CRestPassThrough::SetString(const_string& strSlot, const char* szText)
{
    // The old string is freed first, so repeated fills do not leak. The slot must hold null or a
    // string from const_string_new.
    const_string_clear(strSlot);
    strSlot = const_string_new(szText);
}

// The exported entry point: never lets an exception reach the module.
int DataPassThroughJson(int nSessionId, const CHeadParamList* pHeaders, PSDKRequest* pRequest, PSDKResponse* pResponse,
                        int nTimeoutSeconds, int /*nReserved*/)
{
    // Only std::exception is caught here.
    try {
        return CRestPassThrough::Send(nSessionId, pHeaders, pRequest, pResponse, nTimeoutSeconds);
    } catch (const std::exception& e) {
        HOST_LOG_ERROR("REST pass-through failed: %s", e.what());
        return Platform_Failed;
    }
}

} // namespace Orvex
