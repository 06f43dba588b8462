/*
 * Asks the platform for a stream URL over a CPlatformSession and checks what comes back. Ask
 * builds the JSON body with BodyOf, posts it, and turns a missing answer, a failed envelope, a
 * missing URL or a URL that is not RTSP into a Result with its error and problem text. Only a URL
 * that IsAcceptableUrl passes is handed out; LoggableUrl gives the form that may appear in problem
 * text.
 */
#include "orvex/CMediaUrlRequest.h"

#include <QByteArray>

#include "kvl/CJsonReader.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"

namespace Orvex {

namespace {

const char* const kUrlPath = "/videoService/media/url";

bool StartsWith(const std::string& strText, const char* szStart)
{
    return strText.compare(0, std::char_traits<char>::length(szStart), szStart) == 0;
}

std::string JsonString(const std::string& strText)
{
    // Writes the string as one JSON string literal, quoted and escaped, on one line, keeping UTF-8
    // as it is.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, Json::Value(strText));
}

} // namespace

std::string CMediaUrlRequest::BodyOf(const Query& query)
{
    // A live query for channel c1 on stream 2 gives {"channel":"c1","stream":2,"mode":"live"}.
    std::string strBody = "{\"channel\":" + JsonString(query.strChannelId)
                          + ",\"stream\":" + std::to_string(query.nStreamType) + ",\"mode\":\""
                          + (query.bPlayback ? "playback" : "live") + "\"";
    if (query.bPlayback) {
        // A plain number the platform reads without locale or exponent for the allowed speeds.
        strBody += ",\"start\":" + std::to_string(query.nStartTime) + ",\"end\":" + std::to_string(query.nEndTime)
                   + ",\"speed\":" + QByteArray::number(query.dSpeed, 'g', 6).toStdString();
    }
    return strBody + "}";
}

bool CMediaUrlRequest::IsAcceptableUrl(const std::string& strUrl)
{
    const char* szRest = nullptr;
    // 7 and 8 are the lengths of the two schemes, so szRest points at the first character after
    // "//".
    if (StartsWith(strUrl, "rtsp://"))
        szRest = strUrl.c_str() + 7;
    else if (StartsWith(strUrl, "rtsps://"))
        szRest = strUrl.c_str() + 8;
    else
        return false;
    if (*szRest == '\0' || *szRest == '/' || *szRest == ':' || *szRest == '?')
        return false; // no host
    // The whole URL is scanned: space and control bytes fail, bytes above 0x7f pass.
    for (const char c : strUrl) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    return strUrl.size() <= 4096;
}

std::string CMediaUrlRequest::LoggableUrl(const std::string& strUrl)
{
    std::string strOut = strUrl.substr(0, strUrl.find_first_of("?#"));
    const size_t nSchemeEnd = strOut.find("://");
    if (nSchemeEnd != std::string::npos) {
        const size_t nHostStart = nSchemeEnd + 3;
        const size_t nPathStart = strOut.find('/', nHostStart);
        // The last @ before the first slash ends the user part; everything from the host start
        // through it is erased.
        const size_t nAt = strOut.rfind('@', nPathStart == std::string::npos ? std::string::npos : nPathStart);
        if (nAt != std::string::npos && nAt >= nHostStart && (nPathStart == std::string::npos || nAt < nPathStart))
            strOut.erase(nHostStart, nAt + 1 - nHostStart);
    }
    for (char& c : strOut) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control bytes become ?, so the text cannot break a log line; spaces are kept.
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    return strOut;
}

CMediaUrlRequest::Result CMediaUrlRequest::Ask(const CPlatformSession& session, const Query& query, int nTimeoutMs,
                                               const CCancelFlag* pCancel)
{
    Result result;
    const PlatformReply reply = session.Request("POST", kUrlPath, CPlatformSession::QueryList(), BodyOf(query), true,
                                                nTimeoutMs, pCancel);
    result.nError = reply.nError;
    result.nHttpStatus = reply.nHttpStatus;
    // No answer: the transport's message is the problem, with its error and status as they came.
    if (!reply.HasAnswer()) {
        result.strProblem = reply.strMessage;
        return result;
    }
    result.nApiCode = reply.GetApiCode();
    if (!reply.IsSuccess()) {
        // The description is cut to 120 characters to keep the problem text short.
        result.strProblem = "HTTP " + std::to_string(reply.nHttpStatus) + ", code " + std::to_string(result.nApiCode)
                            + " " + reply.GetApiDesc().substr(0, 120);
        return result;
    }
    std::string strUrl;
    if (!kvl::CJsonReader::MemberString(reply.GetData(), "url", strUrl) || strUrl.empty()) {
        result.nError = Platform_BadReply;
        result.strProblem = "the answer holds no URL";
        return result;
    }
    if (!IsAcceptableUrl(strUrl)) {
        result.nError = Platform_BadReply;
        // Only the loggable form, cut to 80 characters, goes into the problem text.
        result.strProblem = "the answer's URL is no rtsp:// or rtsps:// URL (" + LoggableUrl(strUrl).substr(0, 80)
                            + ")";
        return result;
    }
    // A missing or unreadable expiry gives 0.
    result.nExpiresSec = kvl::CJsonReader::IntOr(reply.GetData(), "expires", 0);
    result.strUrl = std::move(strUrl);
    return result;
}

} // namespace Orvex
