/*
 * Runs one audio exchange per call: Get streams an answer's body to callbacks as it arrives, and
 * Put pulls the request body from a producer piece by piece. Each exchange builds its own httplib
 * client on a fresh CStreamBudget, publishes it in m_pClient under m_mutex for Stop to reach, and
 * drops it again when the exchange ends. Stop sets m_bStopped and stops any published client. The
 * callbacks also check m_bStopped, so a stop that comes before there is a socket still ends the
 * exchange. Budget overruns are turned into the result and a log line by NoteBudget.
 */
#include "vocel/CAudioHttpStream.h"

#include <httplib.h>

#include "kvl/HostLog.h"
#include "orvex/CBrokenPipeGuard.h"
#include "orvex/CBudgetClient.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CStreamBudget.h"
#include "orvex/CTlsClientSetup.h"

namespace Vocel {

namespace {

// Only whole seconds reach set_connection_timeout: 5000 / 1000 gives 5 s and 0 µs.
const int kConnectTimeoutMs = 5000;
const char* const kTokenHeader = "X-Subject-Token";

} // namespace

// On false the endpoint is left as it was; the session must exist, have a valid address and be
// logged in.
bool CAudioHttpStream::EndpointOf(const std::shared_ptr<Orvex::CPlatformSession>& pSession, Endpoint& endpoint)
{
    if (!pSession || !pSession->IsAddressValid() || !pSession->IsLoggedIn())
        return false;
    endpoint.strHost = pSession->GetHost();
    endpoint.nPort = pSession->GetPort();
    endpoint.bHttps = pSession->IsHttps();
    endpoint.strCaFile = pSession->GetCaFile();
    endpoint.strToken = pSession->GetToken();
    return true;
}

CAudioHttpStream::CAudioHttpStream(Endpoint endpoint, int nReadTimeoutMs)
    : m_endpoint(std::move(endpoint))
    , m_nReadTimeoutMs(nReadTimeoutMs)
{
}

CAudioHttpStream::~CAudioHttpStream() = default;

bool CAudioHttpStream::MakeClient(Orvex::CStreamBudget& budget, std::string& strError)
{
    std::unique_ptr<httplib::ClientImpl> pClient = Orvex::CBudgetClient::Create(m_endpoint.strHost, m_endpoint.nPort,
                                                                                m_endpoint.bHttps, budget);
    // With HTTPS the client is handled as httplib's SSL client so that host and CA file can be
    // applied; on failure strError holds Apply's reason and no client is kept.
    if (m_endpoint.bHttps
        && !Orvex::CTlsClientSetup::Apply(static_cast<httplib::SSLClient&>(*pClient), m_endpoint.strHost,
                                          m_endpoint.strCaFile, strError))
        return false;
    pClient->set_connection_timeout(kConnectTimeoutMs / 1000, 0);
    // The millisecond timeout is split into seconds and microseconds, e.g. 2500 ms gives 2 s and
    // 500000 µs.
    pClient->set_read_timeout(m_nReadTimeoutMs / 1000, (m_nReadTimeoutMs % 1000) * 1000);
    pClient->set_write_timeout(m_nReadTimeoutMs / 1000, (m_nReadTimeoutMs % 1000) * 1000);
    // One connection per exchange, so nothing outlives the client reset at its end.
    pClient->set_keep_alive(false);
    // The check of m_bStopped and the publishing share Stop's lock, so a stop either finds the
    // client and stops it or is seen here; it cannot fall in between.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopped) {
        strError = "stopped";
        return false;
    }
    // A client refused above is destroyed with pClient and never published.
    m_pClient = std::move(pClient);
    return true;
}

CAudioHttpStream::Result CAudioHttpStream::Get(const std::string& strTarget, const StartFunction& fnStarted,
                                               const DataFunction& fnData)
{
    Result result;
    const Orvex::CBrokenPipeGuard pipeGuard;
    Orvex::CStreamBudget budget;
    if (!MakeClient(budget, result.strDetail)) {
        // Only the "stopped" text from MakeClient counts as a stop; a TLS setup failure leaves
        // bStopped false.
        result.bStopped = result.strDetail == "stopped";
        return result;
    }
    const httplib::Headers headers = {{kTokenHeader, m_endpoint.strToken}};
    int nStatus = 0;
    const httplib::Result reply = m_pClient->Get(
        strTarget.c_str(), headers,
        [&](const httplib::Response& response) {
            // A stop that came while connecting (before there was a socket to shut) ends it here.
            if (IsStopped())
                return false;
            budget.OnHead();
            nStatus = response.status;
            // A non-200 answer always goes on so its error body can be read; a 200 goes on without
            // fnStarted, or when fnStarted accepts the content type.
            return nStatus != 200 || !fnStarted || fnStarted(response.get_header_value("Content-Type"));
        },
        [&](const char* pData, size_t nSize) {
            if (IsStopped())
                return false;
            budget.OnDelivered();
            // Only the start of an error body is kept: enough for the envelope's code.
            if (nStatus != 200)
                return budget.TakeErrorBody(result.strErrorBody, pData, nSize);
            return fnData(pData, nSize);
        });
    result.bAnswered = nStatus != 0;
    result.nHttpStatus = nStatus;
    // Also set when a callback returned false, since httplib then reports the request as
    // cancelled.
    if (!reply)
        result.strDetail = httplib::to_string(reply.error());
    // May replace strDetail with the budget's violation.
    NoteBudget(budget, strTarget, result);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read under the lock, before the client is reset, so a Stop that reached this exchange is
    // reported.
    result.bStopped = m_bStopped;
    m_pClient.reset(); // it reads through this exchange's budget
    return result;
}

CAudioHttpStream::Result CAudioHttpStream::Put(const std::string& strTarget, const std::string& strContentType,
                                               const ProduceFunction& fnProduce)
{
    Result result;
    const Orvex::CBrokenPipeGuard pipeGuard;
    // The answer to the uplink is read whole by the library, so all of it is bounded as a head.
    Orvex::CStreamBudget budget;
    if (!MakeClient(budget, result.strDetail)) {
        result.bStopped = result.strDetail == "stopped";
        return result;
    }
    const httplib::Headers headers = {{kTokenHeader, m_endpoint.strToken}};
    const httplib::Result reply = m_pClient->Put(
        strTarget.c_str(), headers,
        [&](size_t, httplib::DataSink& sink) {
            std::string strPiece;
            if (IsStopped())
                return false;
            // A false from the producer closes the chunked body with sink.done() and returns true
            // so the library finishes the request normally.
            if (!fnProduce(strPiece)) {
                sink.done();
                return true;
            }
            // An empty piece writes nothing and the producer is simply asked again.
            return strPiece.empty() || sink.write(strPiece.data(), strPiece.size());
        },
        strContentType.c_str());
    if (reply) {
        result.bAnswered = true;
        result.nHttpStatus = reply->status;
        // The library read the whole answer; only up to the budget's nMaxErrorBody bytes are kept.
        if (reply->status != 200)
            result.strErrorBody = reply->body.substr(0, budget.GetLimits().nMaxErrorBody);
    } else {
        result.strDetail = httplib::to_string(reply.error());
    }
    NoteBudget(budget, strTarget, result);
    std::lock_guard<std::mutex> lock(m_mutex);
    result.bStopped = m_bStopped;
    m_pClient.reset(); // it reads through this exchange's budget
    return result;
}

void CAudioHttpStream::NoteBudget(const Orvex::CStreamBudget& budget, const std::string& strTarget, Result& result)
{
    if (!budget.Spent())
        return;
    result.bOverBound = true;
    result.strDetail = budget.Violation();
    // The query is cut off before logging, e.g. "/a/b?x=1" logs "/a/b"; without '?' find gives
    // npos and the whole target is kept.
    const std::string strPath = strTarget.substr(0, strTarget.find('?'));
    HOST_LOG_ERROR("the audio exchange %s was closed: %s", strPath.c_str(), result.strDetail.c_str());
}

bool CAudioHttpStream::IsStopped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopped;
}

// m_bStopped is never cleared, so after a Stop every later Get or Put returns at once with
// bStopped.
void CAudioHttpStream::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopped = true;
    if (m_pClient)
        m_pClient->stop();
}

} // namespace Vocel
