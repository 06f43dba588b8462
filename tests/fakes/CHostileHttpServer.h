#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PyrandelTest {

// A platform that misbehaves on purpose, for tests of the client's defences: it answers each path with a
// scripted answer written byte for byte as given, so it can trickle (a piece at a time at a set pace), lie
// (a Content-Length that is not the body's size, bodies whose counts are wrong), bomb (bodies of any size,
// generated as they are written) and inject (header values holding CR or LF). It records every request as
// the raw bytes it received, so a test can check headers, targets and the scheme (plain or TLS) used.
//
// Loopback only (127.0.0.1, a free port). Plain HTTP or TLS with a self-signed certificate for 127.0.0.1
// and localhost, written into a temporary folder the server owns (CertPath() is the PEM a client must
// trust). One thread accepts, one thread serves each connection; every wait is bounded in time (a
// connection lives at most Options::nConnectionLimitMs) and Stop() ends them all promptly, even in the
// middle of a trickle or a hold. Each connection carries one request and is closed after its answer.
//
// Thread: configure (SetAnswer, SetDefaultAnswer) and read the records from any thread; the answer a
// request gets is the one set when its headers arrived.
class CHostileHttpServer
{
public:
    struct Options
    {
        bool bTls = false;
        int nConnectionLimitMs = 120000; // no connection is served for longer than this
    };

    // What the server writes for a request: a status line, the headers in order, then the body. The body is
    // strBody, then nFillBytes copies of cFill (generated while writing, so a bomb costs the server no
    // memory), then strBodyTail.
    struct Answer
    {
        int nStatus = 200;
        std::string strReason = "OK";
        std::vector<std::pair<std::string, std::string>> headers; // written as given, CR and LF included
        // nHeadFillLines copies of strHeadFillLine (a whole line, its line end included) after the headers and
        // before the blank line: endless headers when the count is huge, generated while writing.
        std::string strHeadFillLine;
        unsigned long long nHeadFillLines = 0;
        std::string strBody;
        // nRepeats copies of strRepeat after strBody (a stream of equal parts, generated while writing).
        std::string strRepeat;
        unsigned long long nRepeats = 0;
        unsigned long long nFillBytes = 0;
        char cFill = ' ';
        std::string strBodyTail;
        // The Content-Length header written: -1 the body's real size, -2 none (the body ends when the
        // connection closes), any other value is written as it is (a lie).
        long long nContentLength = -1;
        int nHoldMs = 0;        // silence before the first byte of the answer
        int nPaceMs = 0;        // pause after each piece of the answer (status line and headers included)
        size_t nPieceBytes = 0; // 0: the whole answer at once
        bool bCloseWithoutAnswer = false;

        unsigned long long BodySize() const
        {
            return strBody.size() + strRepeat.size() * nRepeats + nFillBytes + strBodyTail.size();
        }
    };

    // One request as received.
    struct Request
    {
        std::string strRaw; // request line, headers and body, byte for byte
        std::string strMethod;
        std::string strTarget; // path and query as sent
        std::string strBody;
        bool bTls = false;
        // The value of the first header of that name (case-insensitive); empty when absent.
        std::string Header(const std::string& strName) const;
        bool HasHeader(const std::string& strName) const;
    };

    // Common answers.
    static Answer Json(const std::string& strBody, int nStatus = 200);
    // The same answer, written nPieceBytes at a time with nPaceMs between pieces.
    static Answer Trickled(Answer answer, int nPaceMs, size_t nPieceBytes = 1);
    // The REST envelope {"code":..,"desc":..,"data":..}; strDataJson empty leaves "data" out.
    static std::string Envelope(int nCode, const std::string& strDesc, const std::string& strDataJson = "");
    // A successful login answer carrying the token as given (it may hold CR or LF: it is JSON-escaped).
    static std::string LoginBody(const std::string& strToken, const std::string& strUserId = "1");
    static std::string JsonString(const std::string& strText);
    // A small real JPEG whose frame header claims nWidth x nHeight pixels (a decompression bomb when large).
    static std::string JpegClaiming(int nWidth, int nHeight);

    CHostileHttpServer();
    ~CHostileHttpServer();
    CHostileHttpServer(const CHostileHttpServer&) = delete;
    CHostileHttpServer& operator=(const CHostileHttpServer&) = delete;

    bool Start(const Options& options);
    bool Start() { return Start(Options()); }
    // Ends every connection (mid-answer included) and the accepting thread; returns once all have ended.
    void Stop();

    int Port() const { return m_nPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    std::string Url() const { return std::string(m_options.bTls ? "https://" : "http://") + Address(); }
    // The PEM certificate a client must trust to speak TLS with the server (empty for plain HTTP).
    const std::string& CertPath() const { return m_strCertPath; }

    // The answer for requests whose path (the target without its query) starts with strPathPrefix; a prefix
    // holding '?' is matched against the whole target (a path and the start of its query). The longest
    // prefix wins. Unmatched requests get the default answer (404 with an envelope unless set).
    void SetAnswer(const std::string& strPathPrefix, const Answer& answer);
    void SetDefaultAnswer(const Answer& answer);
    void ClearAnswers();

    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // Answers the server could not finish because the client closed the connection first (a client that
    // gave up), and answers it wrote to the end.
    int AbandonedAnswers() const { return m_nAbandoned.load(); }
    int CompletedAnswers() const { return m_nCompleted.load(); }
    // Connections that are being served now.
    int OpenConnections() const { return m_nOpen.load(); }

private:
    class CConnection;

    void AcceptLoop();
    void Serve(int nSocket);
    bool ReadRequest(CConnection& connection, Request& request);
    void WriteAnswer(CConnection& connection, const Answer& answer);
    Answer AnswerFor(const std::string& strTarget) const;
    // Waits nMs or until the server stops; false when it stops.
    bool Pause(int nMs);
    bool Stopping() const { return m_bStopping.load(); }

    Options m_options;
    std::string m_strFolder;
    std::string m_strCertPath;
    std::string m_strKeyPath;
    struct TlsContext;
    std::unique_ptr<TlsContext> m_pTls;

    int m_nListen = -1;
    int m_nPort = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_bStopping{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_cvStop;
    std::vector<std::thread> m_connections;
    std::map<std::string, Answer> m_answers;
    Answer m_defaultAnswer;
    std::vector<Request> m_requests;
    std::atomic<int> m_nAbandoned{0};
    std::atomic<int> m_nCompleted{0};
    std::atomic<int> m_nOpen{0};
};

} // namespace PyrandelTest
