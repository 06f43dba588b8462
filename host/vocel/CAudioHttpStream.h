#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class ClientImpl;
}
namespace Orvex {
class CPlatformSession;
class CStreamBudget;
} // namespace Orvex

namespace Vocel {

// One long audio exchange with the platform over HTTP(S) with the session's token and trust: a chunked
// GET whose body is read as it arrives, or a chunked PUT whose body is produced as it goes. Runs on the
// calling thread until the body ends, the connection breaks, or Stop() is called from another thread
// (which shuts the connection down at once).
//
// Bounds: the answer's head, its chunk-size lines and trailers, and an error body are bounded in bytes
// (Orvex::CStreamBudget); past a bound the exchange ends with Result::bOverBound and one log line. SIGPIPE
// of a write to a closed connection never ends the process (Orvex::CBrokenPipeGuard).
class CAudioHttpStream
{
public:
    struct Endpoint
    {
        std::string strHost;
        int nPort = 0;
        bool bHttps = true;
        std::string strCaFile;
        std::string strToken; // never logged
    };
    struct Result
    {
        bool bAnswered = false; // an HTTP answer arrived
        int nHttpStatus = 0;
        std::string strErrorBody; // the start of the body of an answer other than 200 (at most a few kB)
        bool bStopped = false;    // Stop() ended it
        bool bOverBound = false;  // the peer sent more head, framing or error body than allowed
        std::string strDetail;    // for the log
    };
    // Called with each piece of a 200 body; false ends the exchange.
    using DataFunction = std::function<bool(const char* pData, size_t nSize)>;
    // Fills the next piece of the request body; false ends the body.
    using ProduceFunction = std::function<bool(std::string& strPiece)>;

    // The endpoint of a logged-in session; false without one.
    static bool EndpointOf(const std::shared_ptr<Orvex::CPlatformSession>& pSession, Endpoint& endpoint);

    CAudioHttpStream(Endpoint endpoint, int nReadTimeoutMs);
    ~CAudioHttpStream();
    CAudioHttpStream(const CAudioHttpStream&) = delete;
    CAudioHttpStream& operator=(const CAudioHttpStream&) = delete;

    // fnStarted is told the content type of a 200 answer; false refuses the body (the exchange ends).
    using StartFunction = std::function<bool(const std::string& strContentType)>;
    Result Get(const std::string& strTarget, const StartFunction& fnStarted, const DataFunction& fnData);
    Result Put(const std::string& strTarget, const std::string& strContentType, const ProduceFunction& fnProduce);
    // Any thread; also before the exchange starts.
    void Stop();

private:
    bool MakeClient(Orvex::CStreamBudget& budget, std::string& strError);
    static void NoteBudget(const Orvex::CStreamBudget& budget, const std::string& strTarget, Result& result);
    bool IsStopped();

    const Endpoint m_endpoint;
    const int m_nReadTimeoutMs;
    std::mutex m_mutex;
    std::unique_ptr<httplib::ClientImpl> m_pClient;
    bool m_bStopped = false;
};

} // namespace Vocel
