/*
 * Serves scripted HTTP/1.1 answers over loopback, plain or TLS, including misbehaving ones:
 * answers that are held back, trickled, padded to great size, given a Content-Length of the test's
 * choosing, or dropped without a reply. Start binds a free port and runs an accept thread. Each
 * accepted socket gets its own thread, which reads one request, records it, picks the answer whose
 * prefix best matches the target, writes it and closes. Answers, recorded requests and the stop
 * flag share one mutex, and a condition variable wakes any pause when Stop runs. Every socket wait
 * polls in short slices and checks the stop flag and the connection's deadline, so Stop can join
 * all threads promptly.
 */
#include "CHostileHttpServer.h"

#include "CTestCertificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QImage>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace PyrandelTest {

namespace {

// How often a blocked wait rechecks the stop flag and the deadline.
const int kPollSliceMs = 50;
// A request whose headers have not ended by the time this much has arrived is dropped.
const size_t kHeaderLimit = 64 * 1024;
// A declared Content-Length above this is refused before any of the body is read.
const size_t kBodyLimit = 4 * 1024 * 1024;
// The default write chunk and the largest block of fill built in memory at once.
const size_t kWriteBlock = 64 * 1024;

using Clock = std::chrono::steady_clock;

std::string Lower(std::string strText)
{
    // Casting to unsigned char keeps std::tolower defined for bytes above 0x7F.
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strText;
}

void BlockSigPipe()
{
    // Blocks SIGPIPE for the calling thread only, so writing to a peer that has gone, including
    // OpenSSL's own writes, returns an error instead of ending the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

struct CHostileHttpServer::TlsContext
{
    // Freed with the context. Connections use it while they run, so Stop frees it only after every
    // connection thread has been joined.
    SSL_CTX* pContext = nullptr;
    ~TlsContext()
    {
        if (pContext != nullptr)
            SSL_CTX_free(pContext);
    }
};

// One accepted socket, plain or TLS, non-blocking: every read and write waits in short slices so that the
// server's stop and the connection's own limit end it promptly.
class CHostileHttpServer::CConnection
{
public:
    // The deadline starts here, so the handshake, the read and the write share one budget of
    // nConnectionLimitMs.
    CConnection(CHostileHttpServer& server, int nSocket, SSL_CTX* pTls)
        : m_server(server)
        , m_nSocket(nSocket)
        , m_deadline(Clock::now() + std::chrono::milliseconds(server.m_options.nConnectionLimitMs))
    {
        // Non-blocking, so every wait goes through WaitSocket's sliced poll instead of blocking in
        // the kernel.
        fcntl(m_nSocket, F_SETFL, fcntl(m_nSocket, F_GETFL, 0) | O_NONBLOCK);
        if (pTls != nullptr) {
            m_pSsl = SSL_new(pTls);
            SSL_set_fd(m_pSsl, m_nSocket);
        }
    }
    ~CConnection()
    {
        if (m_pSsl != nullptr) {
            // A TLS close notice is sent only after a finished handshake.
            if (m_bHandshaken)
                SSL_shutdown(m_pSsl);
            SSL_free(m_pSsl);
        }
        ::shutdown(m_nSocket, SHUT_RDWR);
        ::close(m_nSocket);
    }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    bool IsTls() const { return m_pSsl != nullptr; }

    // Loops on SSL_accept while it wants more I/O. Any other error, a stop or the deadline fails
    // it.
    bool Handshake()
    {
        if (m_pSsl == nullptr)
            return true;
        for (;;) {
            const int nResult = SSL_accept(m_pSsl);
            if (nResult == 1) {
                m_bHandshaken = true;
                return true;
            }
            if (!WaitFor(SSL_get_error(m_pSsl, nResult)))
                return false;
        }
    }

    // Bytes read (0 when the peer closed), -1 on failure, stop or the connection's limit.
    long Read(char* pBuffer, size_t nSize)
    {
        for (;;) {
            if (m_pSsl != nullptr) {
                // On TLS, a clean close notice gives 0, and wants-read or wants-write waits and
                // retries.
                const int nRead = SSL_read(m_pSsl, pBuffer, static_cast<int>(nSize));
                if (nRead > 0)
                    return nRead;
                const int nError = SSL_get_error(m_pSsl, nRead);
                if (nError == SSL_ERROR_ZERO_RETURN)
                    return 0;
                if (!WaitFor(nError))
                    return -1;
                continue;
            }
            const ssize_t nRead = ::recv(m_nSocket, pBuffer, nSize, 0);
            if (nRead >= 0)
                return static_cast<long>(nRead);
            // EAGAIN and EINTR wait until readable and retry. Any other error, a stop or the
            // deadline gives -1.
            if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || !WaitSocket(POLLIN))
                return -1;
        }
    }

    // Loops over partial writes until all nSize bytes are out. It returns false as soon as a wait
    // fails.
    bool WriteAll(const char* pData, size_t nSize)
    {
        while (nSize > 0) {
            long nWritten = 0;
            if (m_pSsl != nullptr) {
                // SSL_write is handed the whole remainder and reports how much it took.
                const int nResult = SSL_write(m_pSsl, pData, static_cast<int>(nSize));
                if (nResult <= 0) {
                    if (!WaitFor(SSL_get_error(m_pSsl, nResult)))
                        return false;
                    continue;
                }
                nWritten = nResult;
            } else {
                // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE on the plain path.
                const ssize_t nResult = ::send(m_nSocket, pData, nSize, MSG_NOSIGNAL);
                if (nResult < 0) {
                    if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || !WaitSocket(POLLOUT))
                        return false;
                    continue;
                }
                nWritten = static_cast<long>(nResult);
            }
            pData += nWritten;
            nSize -= static_cast<size_t>(nWritten);
        }
        return true;
    }

    // Whether the peer closed its side (a client that gave up), without consuming data that matters.
    bool PeerClosed()
    {
        // A zero timeout makes this a check, not a wait.
        pollfd descriptor{m_nSocket, POLLIN, 0};
        if (::poll(&descriptor, 1, 0) <= 0)
            return false;
        if ((descriptor.revents & (POLLHUP | POLLERR)) != 0)
            return true;
        char c = 0;
        // MSG_PEEK leaves any pending byte in place. Only a read of 0, meaning end of stream,
        // counts as closed.
        return ::recv(m_nSocket, &c, 1, MSG_PEEK) == 0;
    }

    bool Expired() const { return Clock::now() >= m_deadline; }

private:
    // Only the two want-I/O errors are worth waiting on. Every other TLS error ends the operation.
    bool WaitFor(int nSslError)
    {
        if (nSslError == SSL_ERROR_WANT_READ)
            return WaitSocket(POLLIN);
        if (nSslError == SSL_ERROR_WANT_WRITE)
            return WaitSocket(POLLOUT);
        return false;
    }

    bool WaitSocket(short nEvents)
    {
        for (;;) {
            if (m_server.Stopping() || Expired())
                return false;
            pollfd descriptor{m_nSocket, nEvents, 0};
            const int nReady = ::poll(&descriptor, 1, kPollSliceMs);
            if (nReady > 0)
                return (descriptor.revents & (nEvents | POLLHUP | POLLERR)) != 0;
            // A signal interrupting poll just starts another slice.
            if (nReady < 0 && errno != EINTR)
                return false;
        }
    }

    CHostileHttpServer& m_server;
    int m_nSocket;
    SSL* m_pSsl = nullptr;
    bool m_bHandshaken = false;
    Clock::time_point m_deadline;
};

// --- Request -----------------------------------------------------------------------------------------

std::string CHostileHttpServer::Request::Header(const std::string& strName) const
{
    // Looks for "name:" case-insensitively, one line at a time, from the first line break, which
    // skips the request line, up to the blank line. The first match wins, and spaces after the
    // colon are skipped. An absent header gives an empty string.
    const std::string strWanted = Lower(strName) + ":";
    size_t nPos = strRaw.find("\r\n");
    const size_t nEnd = strRaw.find("\r\n\r\n");
    while (nPos != std::string::npos && nPos < nEnd) {
        const size_t nLineStart = nPos + 2;
        const size_t nLineEnd = strRaw.find("\r\n", nLineStart);
        const std::string strLine = strRaw.substr(nLineStart, nLineEnd - nLineStart);
        if (Lower(strLine.substr(0, strWanted.size())) == strWanted) {
            const size_t nValue = strLine.find_first_not_of(' ', strWanted.size());
            return nValue == std::string::npos ? std::string() : strLine.substr(nValue);
        }
        nPos = nLineEnd;
    }
    return std::string();
}

bool CHostileHttpServer::Request::HasHeader(const std::string& strName) const
{
    // Matches "\r\n" plus the lowercase name plus ":" inside the lowercased head, so the request
    // line never matches and only a name at the start of a line counts.
    const std::string strWanted = "\r\n" + Lower(strName) + ":";
    const std::string strHead = Lower(strRaw.substr(0, strRaw.find("\r\n\r\n") + 2));
    return strHead.find(strWanted) != std::string::npos;
}

// --- Common answers ------------------------------------------------------------------------------------

CHostileHttpServer::Answer CHostileHttpServer::Json(const std::string& strBody, int nStatus)
{
    Answer answer;
    answer.nStatus = nStatus;
    // Any status but 200 gets the generic reason "Status". Tests that care overwrite strReason.
    answer.strReason = nStatus == 200 ? "OK" : "Status";
    answer.headers.emplace_back("Content-Type", "application/json;charset=UTF-8");
    answer.strBody = strBody;
    return answer;
}

CHostileHttpServer::Answer CHostileHttpServer::Trickled(Answer answer, int nPaceMs, size_t nPieceBytes)
{
    answer.nPaceMs = nPaceMs;
    // At least 1 byte, because 0 would mean the default 64 KiB block in WriteAnswer.
    answer.nPieceBytes = std::max<size_t>(1, nPieceBytes);
    return answer;
}

std::string CHostileHttpServer::JsonString(const std::string& strText)
{
    std::string strOut = "\"";
    for (unsigned char c : strText) {
        switch (c) {
        case '"': strOut += "\\\""; break;
        case '\\': strOut += "\\\\"; break;
        case '\r': strOut += "\\r"; break;
        case '\n': strOut += "\\n"; break;
        case '\t': strOut += "\\t"; break;
        default:
            if (c < 0x20) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof(szEscape), "\\u%04x", c);
                strOut += szEscape;
            } else {
                strOut += static_cast<char>(c);
            }
        }
    }
    return strOut + "\"";
}

std::string CHostileHttpServer::Envelope(int nCode, const std::string& strDesc, const std::string& strDataJson)
{
    std::string strBody = "{\"code\":" + std::to_string(nCode) + ",\"desc\":" + JsonString(strDesc);
    // An empty data argument leaves the key out: Envelope(1404, "not found") gives
    // {"code":1404,"desc":"not found"}.
    if (!strDataJson.empty())
        strBody += ",\"data\":" + strDataJson;
    return strBody + "}";
}

std::string CHostileHttpServer::LoginBody(const std::string& strToken, const std::string& strUserId)
{
    return Envelope(1000, "ok",
                    "{\"token\":" + JsonString(strToken) + ",\"userId\":" + JsonString(strUserId)
                        + ",\"userName\":\"admin\"}");
}

std::string CHostileHttpServer::JpegClaiming(int nWidth, int nHeight)
{
    // A real 16x16 JPEG is encoded first, so everything except the claimed size is valid.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    // Rewrite the frame header's height and width (big-endian, after length and precision).
    for (int i = 2; i + 8 < bytes.size(); ++i) {
        // From the marker at i, the length sits at i+2..i+3, the precision at i+4, the height at
        // i+5..i+6 and the width at i+7..i+8. Only the first such marker is rewritten.
        const auto nMarker = static_cast<unsigned char>(bytes[i + 1]);
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (nMarker == 0xC0 || nMarker == 0xC2)) {
            bytes[i + 5] = static_cast<char>((nHeight >> 8) & 0xFF);
            bytes[i + 6] = static_cast<char>(nHeight & 0xFF);
            bytes[i + 7] = static_cast<char>((nWidth >> 8) & 0xFF);
            bytes[i + 8] = static_cast<char>(nWidth & 0xFF);
            break;
        }
    }
    return bytes.toStdString();
}

// --- Server --------------------------------------------------------------------------------------------

CHostileHttpServer::CHostileHttpServer()
{
    // Targets that match no prefix get a 404 carrying envelope code 1404.
    m_defaultAnswer = Json(Envelope(1404, "not found"), 404);
    m_defaultAnswer.strReason = "Not Found";
}

CHostileHttpServer::~CHostileHttpServer()
{
    Stop();
}

bool CHostileHttpServer::Start(const Options& options)
{
    // Stop first, so a restart frees the previous socket, threads and TLS files.
    Stop();
    m_options = options;
    m_bStopping = false;
    if (m_options.bTls) {
        // A private temporary folder holds the generated certificate and key, which Stop deletes.
        char szTemplate[] = "/tmp/hostile-http-XXXXXX";
        if (::mkdtemp(szTemplate) == nullptr)
            return false;
        m_strFolder = szTemplate;
        m_strCertPath = m_strFolder + "/cert.pem";
        m_strKeyPath = m_strFolder + "/key.pem";
        m_pTls.reset(new TlsContext);
        m_pTls->pContext = SSL_CTX_new(TLS_server_method());
        if (!CTestCertificate::Write(m_strCertPath, m_strKeyPath) || m_pTls->pContext == nullptr
            || SSL_CTX_use_certificate_file(m_pTls->pContext, m_strCertPath.c_str(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_use_PrivateKey_file(m_pTls->pContext, m_strKeyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
            Stop();
            return false;
        }
        // Clients are refused below TLS 1.2.
        SSL_CTX_set_min_proto_version(m_pTls->pContext, TLS1_2_VERSION);
    }

    m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t nLength = sizeof(address);
    if (m_nListen < 0 || ::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_nListen, 64) != 0
        || ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
        Stop();
        return false;
    }
    // Non-blocking, so accept4 cannot hang if a connection poll reported has already gone.
    fcntl(m_nListen, F_SETFL, fcntl(m_nListen, F_GETFL, 0) | O_NONBLOCK);
    m_nPort = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CHostileHttpServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set under the mutex so that Pause, which waits on this mutex, cannot miss
        // the notification.
        m_bStopping = true;
    }
    m_cvStop.notify_all();
    // The accept thread is joined first, so no connection thread can be added after the list is
    // swapped out below.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.swap(m_connections);
    }
    for (std::thread& connection : connections)
        connection.join();
    // The listening socket is closed only after every thread that uses it has ended.
    if (m_nListen >= 0) {
        ::close(m_nListen);
        m_nListen = -1;
    }
    m_pTls.reset();
    if (!m_strFolder.empty()) {
        std::remove(m_strCertPath.c_str());
        std::remove(m_strKeyPath.c_str());
        ::rmdir(m_strFolder.c_str());
        m_strFolder.clear();
    }
}

void CHostileHttpServer::AcceptLoop()
{
    BlockSigPipe();
    while (!Stopping()) {
        pollfd descriptor{m_nListen, POLLIN, 0};
        // A timeout or an error just rechecks the stop flag.
        if (::poll(&descriptor, 1, kPollSliceMs) <= 0)
            continue;
        const int nSocket = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (nSocket < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Connection threads are joined only in Stop, so they build up for the server's whole
        // lifetime.
        m_connections.emplace_back([this, nSocket] { Serve(nSocket); });
    }
}

void CHostileHttpServer::Serve(int nSocket)
{
    BlockSigPipe();
    // m_nOpen counts connections in progress. The inner scope closes the socket in CConnection's
    // destructor before the count drops.
    ++m_nOpen;
    {
        CConnection connection(*this, nSocket, m_pTls ? m_pTls->pContext : nullptr);
        Request request;
        request.bTls = connection.IsTls();
        // A failed handshake or an incomplete request is neither recorded nor answered.
        if (connection.Handshake() && ReadRequest(connection, request)) {
            const Answer answer = AnswerFor(request.strTarget);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The request is recorded before the answer is written, so a test can see it while
                // a held or trickled answer is still going out.
                m_requests.push_back(request);
            }
            WriteAnswer(connection, answer);
        }
    }
    --m_nOpen;
}

bool CHostileHttpServer::ReadRequest(CConnection& connection, Request& request)
{
    std::string& strRaw = request.strRaw;
    char buffer[4096];
    size_t nHeaderEnd = std::string::npos;
    // Reads until the end of the headers. The limit is checked before each read, so the buffer can
    // pass 64 KiB by less than one read before the request is refused.
    while ((nHeaderEnd = strRaw.find("\r\n\r\n")) == std::string::npos) {
        if (strRaw.size() > kHeaderLimit)
            return false;
        const long nRead = connection.Read(buffer, sizeof(buffer));
        if (nRead <= 0)
            return false;
        strRaw.append(buffer, static_cast<size_t>(nRead));
    }
    const size_t nLineEnd = strRaw.find("\r\n");
    const std::string strLine = strRaw.substr(0, nLineEnd);
    const size_t nSpace1 = strLine.find(' ');
    const size_t nSpace2 = strLine.find(' ', nSpace1 + 1);
    // A request line without two spaces is rejected.
    if (nSpace1 == std::string::npos || nSpace2 == std::string::npos)
        return false;
    request.strMethod = strLine.substr(0, nSpace1);
    request.strTarget = strLine.substr(nSpace1 + 1, nSpace2 - nSpace1 - 1);

    // A missing header gives 0, so there is no body. Text such as "-1" converts to a huge value
    // and is refused by the limit.
    const size_t nBodyLength = std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10);
    if (nBodyLength > kBodyLimit)
        return false;
    const size_t nBodyStart = nHeaderEnd + 4;
    // Bytes that arrived together with the headers count toward the body. Anything beyond
    // Content-Length is ignored.
    while (strRaw.size() < nBodyStart + nBodyLength) {
        const long nRead = connection.Read(buffer, sizeof(buffer));
        if (nRead <= 0)
            return false;
        strRaw.append(buffer, static_cast<size_t>(nRead));
    }
    request.strBody = strRaw.substr(nBodyStart, nBodyLength);
    return true;
}

CHostileHttpServer::Answer CHostileHttpServer::AnswerFor(const std::string& strTarget) const
{
    // Prefixes without '?' are matched against the path alone, and prefixes with '?' against the
    // full target.
    const std::string strPath = strTarget.substr(0, strTarget.find('?'));
    std::lock_guard<std::mutex> lock(m_mutex);
    const Answer* pBest = &m_defaultAnswer;
    size_t nBest = 0;
    for (const auto& entry : m_answers) {
        const std::string& strSubject = entry.first.find('?') == std::string::npos ? strPath : strTarget;
        // The longest matching prefix wins. For "/a/b?x=1", a prefix "/a/b" beats "/a". An empty
        // prefix matches everything and so replaces the default.
        if (entry.first.size() >= nBest && strSubject.compare(0, entry.first.size(), entry.first) == 0) {
            pBest = &entry.second;
            nBest = entry.first.size();
        }
    }
    // Returns a copy, so the lock can be released before the slow write.
    return *pBest;
}

void CHostileHttpServer::WriteAnswer(CConnection& connection, const Answer& answer)
{
    // A hold cut short by Stop sends nothing. Neither counter changes.
    if (answer.nHoldMs > 0 && !Pause(answer.nHoldMs))
        return;
    if (answer.bCloseWithoutAnswer)
        return;

    std::string strHead = "HTTP/1.1 " + std::to_string(answer.nStatus) + " " + answer.strReason + "\r\n";
    for (const auto& header : answer.headers)
        strHead += header.first + ": " + header.second + "\r\n";
    // -1 puts the real body size in Content-Length. Zero or more states that number, whatever is
    // actually sent. Any other negative sends no Content-Length at all.
    if (answer.nContentLength == -1)
        strHead += "Content-Length: " + std::to_string(answer.BodySize()) + "\r\n";
    else if (answer.nContentLength >= 0)
        strHead += "Content-Length: " + std::to_string(answer.nContentLength) + "\r\n";
    strHead += "Connection: close\r\n";

    // The answer as a sequence of blocks; the fill is produced block by block.
    const size_t nPiece = answer.nPieceBytes == 0 ? kWriteBlock : answer.nPieceBytes;
    // For 200000 fill bytes the block is 65536 bytes, and the loop below sends 65536 three times,
    // then 3392.
    const std::string strFillBlock(std::min<unsigned long long>(answer.nFillBytes, kWriteBlock), answer.cFill);
    bool bWritten = true;
    // Splits every write into nPiece chunks. After the first failure, the expired deadline or a
    // detected hang-up, every later call is skipped.
    const auto fnWrite = [&](const char* pData, size_t nSize) {
        while (bWritten && nSize > 0) {
            const size_t nNow = std::min(nPiece, nSize);
            if (connection.Expired() || !connection.WriteAll(pData, nNow)) {
                bWritten = false;
                break;
            }
            pData += nNow;
            nSize -= nNow;
            if (answer.nPaceMs > 0) {
                // A client that hung up is noticed between pieces, where a plain write could still succeed.
                if (!Pause(answer.nPaceMs) || connection.PeerClosed())
                    bWritten = false;
            }
        }
    };
    fnWrite(strHead.data(), strHead.size());
    // The head fill lines go out before the blank line, so they arrive as extra header lines.
    for (unsigned long long nLine = 0; bWritten && nLine < answer.nHeadFillLines; ++nLine)
        fnWrite(answer.strHeadFillLine.data(), answer.strHeadFillLine.size());
    fnWrite("\r\n", 2);
    fnWrite(answer.strBody.data(), answer.strBody.size());
    for (unsigned long long nPart = 0; bWritten && nPart < answer.nRepeats; ++nPart)
        fnWrite(answer.strRepeat.data(), answer.strRepeat.size());
    for (unsigned long long nLeft = answer.nFillBytes; bWritten && nLeft > 0;) {
        const size_t nNow = static_cast<size_t>(std::min<unsigned long long>(nLeft, strFillBlock.size()));
        fnWrite(strFillBlock.data(), nNow);
        nLeft -= nNow;
    }
    fnWrite(answer.strBodyTail.data(), answer.strBodyTail.size());
    // A write cut short by Stop counts as neither completed nor abandoned.
    if (bWritten)
        ++m_nCompleted;
    else if (!Stopping())
        ++m_nAbandoned;
}

bool CHostileHttpServer::Pause(int nMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns true when the whole time passed, and false as soon as Stop sets the flag.
    return !m_cvStop.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bStopping.load(); });
}

void CHostileHttpServer::SetAnswer(const std::string& strPathPrefix, const Answer& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One answer per prefix. Setting a prefix again replaces its answer.
    m_answers[strPathPrefix] = answer;
}

void CHostileHttpServer::SetDefaultAnswer(const Answer& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultAnswer = answer;
}

void CHostileHttpServer::ClearAnswers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The default answer is kept.
    m_answers.clear();
}

std::vector<CHostileHttpServer::Request> CHostileHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so tests can inspect it while connections keep recording.
    return m_requests;
}

size_t CHostileHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void CHostileHttpServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

} // namespace PyrandelTest
