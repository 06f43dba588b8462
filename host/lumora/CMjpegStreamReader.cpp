/*
 * Runs one HTTP or HTTPS GET of a multipart stream on the calling thread and sorts how it ended
 * into an Outcome. Run registers with the watchdog, whose thread calls CheckDeadline; that, Stop
 * and the socket hook share m_mutex, m_eCut and a duplicated descriptor, and any cut shuts that
 * descriptor down so the library's blocked read returns. The response callback records the status
 * and builds a CMultipartParser, and the content callback feeds it bytes and hands each part to
 * the listener. MarkStreaming and MarkData move the limit from the request deadline to the stall
 * time. After the GET, Finish unregisters and closes the duplicate, and the cut, budget, flags and
 * library error are checked in a fixed order to pick the outcome.
 */
#include "lumora/CMjpegStreamReader.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>

#include <httplib.h>

#include "kvl/CJsonReader.h"
#include "kvl/HostLog.h"
#include "lumora/CStreamWatchdog.h"
#include "orvex/CBrokenPipeGuard.h"
#include "orvex/CBudgetClient.h"
#include "orvex/CStreamBudget.h"
#include "orvex/CTlsClientSetup.h"

namespace Lumora {

namespace {

// Socket time-outs of the library are only a backstop: the watchdog enforces the real limits.
constexpr int kBackstopMs = 5000;

// Same clock and unit as the sum CheckDeadline builds from its time point, so their difference is
// a real idle span.
long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetTimeout(httplib::ClientImpl& client, int nConnectMs, int nReadMs)
{
    // Splits milliseconds for the library's seconds-plus-microseconds setters, e.g. 15250 ms gives
    // 15 s and 250000 µs.
    const auto Seconds = [](int nMs) { return static_cast<time_t>(nMs / 1000); };
    const auto Micros = [](int nMs) { return static_cast<time_t>((nMs % 1000) * 1000); };
    client.set_connection_timeout(Seconds(nConnectMs), Micros(nConnectMs));
    client.set_read_timeout(Seconds(nReadMs), Micros(nReadMs));
    client.set_write_timeout(Seconds(nReadMs), Micros(nReadMs));
}

// The "code" of an error answer's JSON envelope (cut at the budget's cap), 0 when there is none.
int PlatformCodeOf(const std::string& strBody)
{
    Json::Value value;
    // An empty body gives 0 without a parse attempt, as does a body that is not a JSON object.
    if (strBody.empty() || !kvl::CJsonReader::ParseObject(strBody, value, "a live stream's error answer"))
        return 0;
    return kvl::CJsonReader::IntOr(value, "code", 0);
}

int StreamTypeOf(const std::string& strValue)
{
    const int nValue = std::atoi(strValue.c_str());
    // Only 1 to 3 pass: "2" gives 2, while "7", "abc" or an absent header (atoi of "") give 0.
    return nValue >= 1 && nValue <= 3 ? nValue : 0;
}

std::string ErrorName(httplib::Error eError)
{
    return httplib::to_string(eError);
}

} // namespace

CMjpegStreamReader::CMjpegStreamReader(Request request, CStreamWatchdog& watchdog)
    : m_request(std::move(request))
    , m_watchdog(watchdog)
{
}

CMjpegStreamReader::~CMjpegStreamReader()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only matters when Finish never ran, since Finish leaves -1 here.
    if (m_nShadowSocket >= 0)
        ::close(m_nShadowSocket);
}

void CMjpegStreamReader::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CutConnection(Cut_Stop);
}

void CMjpegStreamReader::CutConnection(Cut eCut)
{
    // The first cut wins, so a time-out arriving after Stop still lets Run report Outcome_Stopped.
    if (m_eCut == Cut_None)
        m_eCut = eCut;
    // Shutdown, not close: it acts on the socket the library shares with the duplicate, so the
    // library's pending read or connect returns with an error.
    if (m_nShadowSocket >= 0)
        ::shutdown(m_nShadowSocket, SHUT_RDWR);
}

void CMjpegStreamReader::CheckDeadline(std::chrono::steady_clock::time_point tNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After Finish the duplicate is closed, so nothing is left to cut.
    if (m_ePhase == Phase_Done)
        return;
    if (m_eCut != Cut_None) {
        // Cut before the socket existed or while it was still connecting: cut it again until Run ends.
        CutConnection(m_eCut);
        return;
    }
    // Before the answer's head only the fixed request deadline counts, however long the connect or
    // TLS handshake takes.
    if (m_ePhase == Phase_Requesting && tNow >= m_tRequestDeadline) {
        CutConnection(Cut_Timeout);
    } else if (m_ePhase == Phase_Streaming) {
        // With a 10000 ms stall time, data last seen 10.2 s ago gives 10.2e9 ns ≥ 1e10 ns and cuts
        // as Cut_Stall.
        const long long nIdleNs = std::chrono::duration_cast<std::chrono::nanoseconds>(tNow.time_since_epoch()).count()
                                  - m_nLastDataNs.load();
        if (nIdleNs >= static_cast<long long>(m_request.nStallTimeoutMs) * 1000000LL)
            CutConnection(Cut_Stall);
    }
}

void CMjpegStreamReader::OnSocketCreated(int nSocket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A socket from an earlier connection attempt is closed so only the newest one is shadowed.
    if (m_nShadowSocket >= 0)
        ::close(m_nShadowSocket);
    // A duplicate keeps the socket itself alive while this object may still shut it down, even after
    // the library closed its own descriptor (whose number may then be reused elsewhere).
    m_nShadowSocket = ::fcntl(nSocket, F_DUPFD_CLOEXEC, 0);
    // A cut that happened before this socket existed is applied at once.
    if (m_eCut != Cut_None && m_nShadowSocket >= 0)
        ::shutdown(m_nShadowSocket, SHUT_RDWR);
}

void CMjpegStreamReader::MarkStreaming()
{
    // The stamp is set before the phase changes, so a watchdog seeing Phase_Streaming never
    // measures idle time from the initial 0 stamp and reports a false stall.
    m_nLastDataNs = NowNs();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ePhase == Phase_Requesting)
        m_ePhase = Phase_Streaming;
}

void CMjpegStreamReader::MarkData()
{
    m_nLastDataNs = NowNs();
}

size_t CMjpegStreamReader::BytesWaiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int nBytes = 0;
    // Without a socket or on an ioctl error the answer is 0, which makes OnPart's flag false.
    if (m_nShadowSocket < 0 || ::ioctl(m_nShadowSocket, FIONREAD, &nBytes) != 0 || nBytes < 0)
        return 0;
    return static_cast<size_t>(nBytes);
}

void CMjpegStreamReader::Finish()
{
    // Once Phase_Done is set under the mutex, a CheckDeadline still in progress returns without
    // touching the descriptor closed below.
    m_watchdog.Remove(this);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ePhase = Phase_Done;
    if (m_nShadowSocket >= 0)
        ::close(m_nShadowSocket);
    m_nShadowSocket = -1;
}

CMjpegStreamReader::Result CMjpegStreamReader::Run(IListener& listener)
{
    Result result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stop came before Run: no connection is made and the default Result (Outcome_Stopped) is
        // returned.
        if (m_eCut == Cut_Stop) {
            m_ePhase = Phase_Done;
            return result;
        }
        // Set under the mutex because the watchdog thread reads it.
        m_tRequestDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_request.nRequestTimeoutMs);
    }
    // Registered only after the deadline is set, so the first CheckDeadline sees a valid one.
    m_watchdog.Add(this);
    // A cut (Stop, a time limit) can make the library write to a socket that is shut already.
    const Orvex::CBrokenPipeGuard pipeGuard;

    // The answer's head, chunk framing and error body are bounded here; the parts by the multipart parser.
    Orvex::CStreamBudget budget;
    std::unique_ptr<httplib::ClientImpl> pClient = Orvex::CBudgetClient::Create(m_request.strHost, m_request.nPort,
                                                                                m_request.bHttps, budget);
    if (m_request.bHttps) {
        auto& ssl = static_cast<httplib::SSLClient&>(*pClient);
        std::string strError;
        if (!ssl.is_valid() || !Orvex::CTlsClientSetup::Apply(ssl, m_request.strHost, m_request.strCaFile, strError)) {
            // Also unregisters from the watchdog added above.
            Finish();
            result.eOutcome = Outcome_ConnectFailed;
            result.strDetail = "no TLS client: " + strError;
            return result;
        }
    }
    pClient->set_url_encode(false);
    pClient->set_keep_alive(false);
    pClient->set_follow_location(false);
    // Both library limits sit 5 s past the watchdog's, e.g. 10000 ms request and stall time give
    // 15 s, so the watchdog's cut normally comes first.
    SetTimeout(*pClient, m_request.nRequestTimeoutMs + kBackstopMs,
               std::max(m_request.nRequestTimeoutMs, m_request.nStallTimeoutMs) + kBackstopMs);
    // Each socket the library opens is duplicated here so a cut can reach it from other threads.
    pClient->set_socket_options([this](int nSocket) { OnSocketCreated(nSocket); });

    int nStatus = 0;
    bool bStarted = false;
    bool bNotStream = false;
    bool bBadData = false;
    bool bEnded = false;
    std::string strContentType;
    std::string strErrorBody;
    std::unique_ptr<CMultipartParser> pParser;

    const auto fnResponse = [&](const httplib::Response& response) {
        nStatus = response.status;
        budget.OnHead();
        // Any head ends the request phase, an error answer included.
        MarkStreaming(); // answered: from now on only the stall time applies
        if (response.status != 200)
            return true; // the short error body carries the platform's code
        strContentType = response.get_header_value("Content-Type");
        if (!CMultipartParser::IsMixedReplace(strContentType)) {
            bNotStream = true;
            // false makes the library abandon the request.
            return false;
        }
        // An empty boundary is allowed: the parser then takes it from the first line starting with
        // "--".
        pParser = std::make_unique<CMultipartParser>(CMultipartParser::BoundaryOf(strContentType),
                                                     m_request.nMaxPartBytes);
        bStarted = true;
        m_strFisheyeHeader = response.get_header_value("X-Fisheye");
        listener.OnStreamStarted(StreamTypeOf(response.get_header_value("X-Stream")));
        return true;
    };
    const auto fnPart = [&](const CMultipartParser::Part& part) {
        // A part counts as superseded when the socket already holds at least as many unread bytes
        // as it has, e.g. a 50000-byte part with 60000 bytes waiting; an empty part never does.
        return listener.OnPart(part, part.nSize > 0 && BytesWaiting() >= part.nSize);
    };
    const auto fnContent = [&](const char* pData, size_t nSize) {
        MarkData();
        budget.OnDelivered();
        if (!pParser)
            return budget.TakeErrorBody(strErrorBody, pData, nSize); // enough for the envelope's code
        switch (pParser->Feed(pData, nSize, fnPart)) {
        case CMultipartParser::Status_Ok: return true;
        // Stops reading after the closing delimiter; bEnded chooses the detail text.
        case CMultipartParser::Status_End: bEnded = true; return false;
        case CMultipartParser::Status_Stopped:
            bBadData = true;
            result.strDetail = "the pictures of the stream cannot be decoded";
            return false;
        case CMultipartParser::Status_Error:
            bBadData = true;
            result.strDetail = pParser->ErrorText();
            return false;
        }
        return false;
    };

    httplib::Headers headers{
        {"X-Subject-Token", m_request.strToken},
        {"Accept", "multipart/x-mixed-replace, image/jpeg"},
    };
    // Blocks until the body ends, a callback returns false, a library limit passes or a cut shuts
    // the socket down.
    const httplib::Result reply = pClient->Get(m_request.strTarget, headers, fnResponse, fnContent);
    const httplib::Error eError = reply.error();
    long nVerify = X509_V_OK;
    if (m_request.bHttps && eError == httplib::Error::SSLServerVerification)
        nVerify = static_cast<httplib::SSLClient&>(*pClient).get_openssl_verify_result();
    pClient.reset();

    Cut eCut = Cut_None;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the mutex because Stop and the watchdog write it from other threads.
        eCut = m_eCut;
    }
    Finish();

    result.nHttpStatus = nStatus;
    // The checks run in priority order: Stop first, then a budget breach, then parser or listener
    // refusal, then a started stream; e.g. a started stream cut for a stall ends as
    // Outcome_Stalled with "no data for 10000 ms".
    if (eCut == Cut_Stop) {
        result.eOutcome = Outcome_Stopped;
    } else if (budget.Spent()) {
        // Past a bound the stream is closed; before the head was complete there was no stream at all.
        result.eOutcome = bStarted ? Outcome_BadData : Outcome_NotAStream;
        result.strDetail = budget.Violation();
    } else if (bBadData) {
        result.eOutcome = Outcome_BadData;
    } else if (bStarted) {
        result.eOutcome = eCut == Cut_Stall ? Outcome_Stalled : Outcome_Ended;
        result.strDetail = eCut == Cut_Stall ? "no data for " + std::to_string(m_request.nStallTimeoutMs) + " ms"
                           : bEnded          ? std::string("the closing delimiter arrived")
                                             : "the connection closed (" + ErrorName(eError) + ")";
    } else if (bNotStream) {
        result.eOutcome = Outcome_NotAStream;
        result.strDetail = "the answer is \"" + strContentType.substr(0, 64) + "\", not a multipart stream";
    } else if (nStatus != 0 && nStatus != 200) {
        result.eOutcome = Outcome_HttpError;
        result.nPlatformCode = PlatformCodeOf(strErrorBody);
        result.strDetail = "HTTP " + std::to_string(nStatus) + ", code " + std::to_string(result.nPlatformCode);
    } else if (eCut == Cut_Timeout || eError == httplib::Error::ConnectionTimeout) {
        result.eOutcome = Outcome_RequestTimeout;
        result.strDetail = "no answer within " + std::to_string(m_request.nRequestTimeoutMs) + " ms";
    } else {
        switch (eError) {
        case httplib::Error::Connection:
        case httplib::Error::BindIPAddress:
        case httplib::Error::SSLConnection:
        case httplib::Error::SSLLoadingCerts:
            result.eOutcome = Outcome_ConnectFailed;
            result.strDetail = ErrorName(eError);
            break;
        case httplib::Error::SSLServerVerification:
            result.eOutcome = Outcome_ConnectFailed;
            result.strDetail = std::string("the server certificate is not trusted: ")
                               + X509_verify_cert_error_string(nVerify);
            break;
        // Any other library error without a head, e.g. a read error, counts as a connection closed
        // unanswered.
        default:
            result.eOutcome = Outcome_NotAStream;
            result.strDetail = "the connection closed without an answer (" + ErrorName(eError) + ")";
            break;
        }
    }
    return result;
}

} // namespace Lumora
