#include "CMjpegTestServer.h"

#include <signal.h>

#include <chrono>
#include <random>

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <httplib.h>

namespace PlayerTest {

namespace {

// Used both in the Content-Type header and in each part's "--testframe" delimiter line.
const char* const kBoundary = "testframe";
const int kHugePartBytes = 1024 * 1024;
// A silent or stalled request gives up after 60 s, even if Stop never comes.
const int kHoldLimitMs = 60000;

enum class Behaviour
{
    Stream,     // "cam…": steady frames until the client leaves; "camnolen…": parts without length
    Offline,    // 404, code 1404
    Refused,    // 403, code 1403
    Silent,     // holds the request without an answer
    Drop,       // five frames, then the connection is cut
    Ended,      // three frames, then the closing delimiter
    Stall,      // three frames, then nothing while the connection stays open
    Garbage,    // parts of random bytes
    NoBoundary, // a multipart answer whose body has no delimiter at all
    Empty,      // parts of zero bytes
    ZeroJpeg,   // JPEGs whose frame header declares a height of 0
    Huge,       // a part larger than any player accepts
    Text,       // 200 text/plain
    Error500,   // 500 without an envelope
    NoSub,      // the main stream whatever stream was asked for
};

bool StartsWith(const std::string& strText, const char* pPrefix)
{
    return strText.compare(0, std::char_traits<char>::length(pPrefix), pPrefix) == 0;
}

// The first prefix that matches, in table order, wins. Any other code, including "cam…" and
// "camnolen…", streams normally.
Behaviour BehaviourOf(const std::string& strChannel)
{
    static const std::pair<const char*, Behaviour> kTable[] = {
        {"offline", Behaviour::Offline},   {"refused", Behaviour::Refused},
        {"silent", Behaviour::Silent},     {"drop", Behaviour::Drop},
        {"ended", Behaviour::Ended},       {"stall", Behaviour::Stall},
        {"garbage", Behaviour::Garbage},   {"noboundary", Behaviour::NoBoundary},
        {"empty", Behaviour::Empty},       {"zerojpeg", Behaviour::ZeroJpeg},
        {"huge", Behaviour::Huge},         {"text", Behaviour::Text},
        {"error500", Behaviour::Error500}, {"nosub", Behaviour::NoSub},
    };
    for (const auto& entry : kTable) {
        if (StartsWith(strChannel, entry.first))
            return entry.second;
    }
    return Behaviour::Stream;
}

std::string Envelope(int nCode, const std::string& strDesc)
{
    // Builds the body {"code":N,"desc":"…"}, with the text inserted as given.
    return "{\"code\":" + std::to_string(nCode) + ",\"desc\":\"" + strDesc + "\"}";
}

long long NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::string Part(const QByteArray& body, bool bWithLength)
{
    // A part is the delimiter line, Content-Type, an optional Content-Length, X-Frame-Time in
    // epoch milliseconds, a blank line, the body and a closing CRLF.
    std::string strPart = std::string("--") + kBoundary + "\r\nContent-Type: image/jpeg\r\n";
    if (bWithLength)
        strPart += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    strPart += "X-Frame-Time: " + std::to_string(NowMs()) + "\r\n\r\n";
    strPart.append(body.constData(), static_cast<size_t>(body.size()));
    strPart += "\r\n";
    return strPart;
}

QByteArray RandomBytes(size_t nSize, unsigned nSeed)
{
    // A fixed seed makes each part reproducible across runs, while frame numbers used as seeds
    // make successive parts differ.
    std::mt19937 generator(nSeed);
    QByteArray bytes(static_cast<int>(nSize), '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(generator() & 0xFF);
    // Byte 0 is forced to 'x', so the data cannot begin with a JPEG start marker.
    bytes[0] = 'x'; // never a JPEG start
    // No line may look like a delimiter.
    bytes.replace("--", "++");
    return bytes;
}

QByteArray WithZeroHeight(QByteArray jpeg)
{
    // Looks for the baseline start-of-frame marker FF C0. Its height is the two bytes at offsets 5
    // and 6: marker 2, length 2, precision 1, then height. The bound i + 8 keeps those indices
    // inside the data. Without a marker, the JPEG comes back unchanged.
    for (int i = 2; i + 8 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = 0;
            jpeg[i + 6] = 0;
            break;
        }
    }
    return jpeg;
}

// The library's pool, with SIGPIPE blocked in each worker (a client leaving mid-write raises it).
class CQuietPipePool : public httplib::TaskQueue
{
public:
    explicit CQuietPipePool(size_t nThreads)
        : m_pool(nThreads)
    {
    }
    // The mask is set on the worker thread before the task runs and is left in place. Every later
    // task on that thread therefore also runs with SIGPIPE blocked.
    void enqueue(std::function<void()> fn) override
    {
        m_pool.enqueue([fn] {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
};

} // namespace

// The right and bottom quadrants take size minus half, so odd sizes leave no unpainted row or
// column.
QByteArray CMjpegTestServer::QuadrantJpeg(const QSize& size, bool bTextured)
{
    QImage image(size, QImage::Format_RGB32);
    const int nHalfW = size.width() / 2;
    const int nHalfH = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, nHalfW, nHalfH, Qt::red);
    painter.fillRect(nHalfW, 0, size.width() - nHalfW, nHalfH, Qt::green);
    painter.fillRect(0, nHalfH, nHalfW, size.height() - nHalfH, Qt::blue);
    painter.fillRect(nHalfW, nHalfH, size.width() - nHalfW, size.height() - nHalfH, Qt::white);
    if (bTextured) {
        // Seed 7 draws the same width × height / 40 random-colour dots every time. Together with
        // the text rows every height/8, this makes pictures compress to camera-like sizes.
        std::mt19937 generator(7);
        for (int i = 0; i < size.width() * size.height() / 40; ++i) {
            painter.setPen(QColor::fromRgb(generator() & 0xFFFFFF));
            painter.drawPoint(static_cast<int>(generator() % size.width()),
                              static_cast<int>(generator() % size.height()));
        }
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Sans"), size.height() / 20));
        for (int y = size.height() / 10; y < size.height(); y += size.height() / 8)
            painter.drawText(10, y, QStringLiteral("36.7 \u00B0C  person 12  2026-12-12 21:40:00"));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded at quality 90. A failed encode leaves the bytes empty, which Start checks.
    image.save(&buffer, "JPG", 90);
    return bytes;
}

CMjpegTestServer::CMjpegTestServer() = default;

CMjpegTestServer::~CMjpegTestServer()
{
    Stop();
}

bool CMjpegTestServer::Start(const Options& options)
{
    m_nFps = options.nFps;
    m_jpegMain = QuadrantJpeg(options.mainSize, options.bTextured);
    // Half the main size in each dimension: 320 x 240 gives 160 x 120.
    m_jpegSub = QuadrantJpeg(options.mainSize / 2, options.bTextured);
    // Derived from the sub picture, so ZeroJpeg parts always have the sub picture's size in bytes.
    m_jpegZeroHeight = WithZeroHeight(m_jpegSub);
    if (m_jpegMain.isEmpty() || m_jpegSub.isEmpty())
        return false;

    if (options.bHttps)
        m_pServer.reset(new httplib::SSLServer(options.strCertPath.c_str(), options.strKeyPath.c_str()));
    else
        m_pServer.reset(new httplib::Server());
    if (!m_pServer->is_valid())
        return false;
    // Each streaming client keeps one worker busy for its whole stream, so the pool's 64 threads
    // bound how many streams and requests run at once.
    m_pServer->new_task_queue = [] { return new CQuietPipePool(64); };
    m_pServer->Post("/videoService/accounts/authorize", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"code\":1000,\"desc\":\"ok\",\"data\":{\"token\":\"" + std::string(kToken)
                            + "\",\"userId\":\"1\",\"userName\":\"admin\"}}",
                        "application/json;charset=UTF-8");
    });
    m_pServer->Get("/videoService/media/live",
                   [this](const httplib::Request& req, httplib::Response& res) { OnLive(req, res); });
    {
        // Reset under the mutex, so a Start after Stop does not find m_bStopping still true and
        // end every stream at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = false;
        m_strLastTarget.clear();
        m_bLastHadToken = false;
    }
    m_nRequests = 0;
    // A fixed port either binds or leaves m_nPort at 0. With no port asked for, the library picks
    // any free one.
    if (options.nPort > 0)
        m_nPort = m_pServer->bind_to_port("127.0.0.1", options.nPort) ? options.nPort : 0;
    else
        m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    if (m_nPort <= 0)
        return false;
    // listen_after_bind blocks on m_thread until Stop calls stop().
    m_thread = std::thread([this] { m_pServer->listen_after_bind(); });
    return true;
}

void CMjpegTestServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before stop(), so providers sleeping in Pause wake and return false instead of
        // holding the join.
        m_bStopping = true;
    }
    m_cvStop.notify_all();
    if (m_pServer)
        m_pServer->stop();
    if (m_thread.joinable())
        m_thread.join();
    // A second Stop, such as the destructor's, finds m_pServer null and m_thread not joinable.
    m_pServer.reset();
}

std::string CMjpegTestServer::LastTarget() const
{
    // m_mutex is not mutable, so the const getters cast it.
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_mutex));
    return m_strLastTarget;
}

bool CMjpegTestServer::LastHadToken() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_mutex));
    return m_bLastHadToken;
}

bool CMjpegTestServer::Pause(int nMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns true if the whole time passed, and false as soon as m_bStopping is set. The
    // predicate also covers spurious wakeups.
    return !m_cvStop.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bStopping; });
}

void CMjpegTestServer::Hold()
{
    Pause(kHoldLimitMs);
}

void CMjpegTestServer::OnLive(const httplib::Request& req, httplib::Response& res)
{
    // Counted before the token check, so refused requests appear in LiveRequests too.
    ++m_nRequests;
    const bool bToken = req.get_header_value("X-Subject-Token") == kToken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // req.target holds the path and the still-encoded query string.
        m_strLastTarget = req.target;
        m_bLastHadToken = bToken;
    }
    if (!bToken) {
        res.status = 401;
        res.set_content(Envelope(1004, "token invalid"), "application/json;charset=UTF-8");
        return;
    }
    const std::string strChannel = req.get_param_value("channel");
    // atoi gives 0 for a missing or non-numeric value. Anything outside 1..3 falls back to 1, so
    // "stream=7" plays the main stream.
    int nStream = std::atoi(req.get_param_value("stream").c_str());
    if (nStream < 1 || nStream > 3)
        nStream = 1;
    switch (BehaviourOf(strChannel)) {
    case Behaviour::Offline:
        res.status = 404;
        res.set_content(Envelope(1404, "channel offline"), "application/json;charset=UTF-8");
        return;
    case Behaviour::Refused:
        res.status = 403;
        res.set_content(Envelope(1403, "stream refused"), "application/json;charset=UTF-8");
        return;
    case Behaviour::Silent:
        // Sends nothing until Stop or the 60 s limit, and only then answers 503.
        Hold();
        res.status = 503;
        return;
    case Behaviour::Text: res.set_content("no video here", "text/plain"); return;
    case Behaviour::Error500:
        res.status = 500;
        res.set_content("internal trouble", "text/plain");
        return;
    // NoSub always delivers the main stream. X-Stream reports the delivered stream, not the one
    // asked for.
    case Behaviour::NoSub: StartStream(res, strChannel, nStream, 1); return;
    default: StartStream(res, strChannel, nStream, nStream); return;
    }
}

void CMjpegTestServer::StartStream(httplib::Response& res, const std::string& strChannel, int /*nStream*/,
                                   int nDelivered)
{
    const Behaviour eBehaviour = BehaviourOf(strChannel);
    const bool bWithLength = !StartsWith(strChannel, "camnolen");
    // Stream 1 gets the main picture; streams 2 and 3 share the sub picture.
    const QByteArray jpeg = nDelivered == 1 ? m_jpegMain : m_jpegSub;
    // The period is 1000/fps, with fps at least 1, so 25 fps gives 40 ms and 0 fps gives 1000 ms.
    const int nPeriodMs = 1000 / std::max(1, m_nFps);
    // The counter lives on the heap and is shared, because httplib keeps its own copy of the
    // lambda and calls it once per part.
    auto pFrames = std::make_shared<int>(0);

    res.status = 200;
    res.set_header("X-Stream", std::to_string(nDelivered));
    // Incremented here and decremented in the release callback given to
    // set_chunked_content_provider, so it counts streams from registration until httplib finishes
    // them.
    ++m_nActive;
    const auto fnProvider = [this, eBehaviour, bWithLength, jpeg, nPeriodMs, pFrames](size_t, httplib::DataSink& sink) {
        const int nFrame = (*pFrames)++;
        std::string strChunk;
        switch (eBehaviour) {
        case Behaviour::Drop:
            // Calls 0–4 each write a part; the sixth call returns false and httplib drops the
            // connection.
            if (nFrame >= 5)
                return false;
            strChunk = Part(jpeg, true);
            break;
        case Behaviour::Ended:
            // After three parts, writes the closing "--testframe--" and calls done(), ending the
            // response cleanly.
            if (nFrame >= 3) {
                const std::string strClose = std::string("--") + kBoundary + "--\r\n";
                sink.write(strClose.data(), strClose.size());
                sink.done();
                return true;
            }
            strChunk = Part(jpeg, true);
            break;
        case Behaviour::Stall:
            if (nFrame >= 3) {
                // Holds the connection open without writing until Stop or 60 s, then ends it.
                Hold();
                return false;
            }
            strChunk = Part(jpeg, true);
            break;
        case Behaviour::Garbage: strChunk = Part(RandomBytes(4000, static_cast<unsigned>(nFrame)), true); break;
        case Behaviour::NoBoundary:
            strChunk = RandomBytes(64 * 1024, static_cast<unsigned>(nFrame)).toStdString();
            break;
        case Behaviour::Empty: strChunk = Part(QByteArray(), true); break;
        case Behaviour::ZeroJpeg: strChunk = Part(m_jpegZeroHeight, true); break;
        case Behaviour::Huge:
            // Declares and sends 1 MiB of 'h' in one chunk.
            strChunk = std::string("--") + kBoundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: "
                       + std::to_string(kHugePartBytes) + "\r\n\r\n" + std::string(kHugePartBytes, 'h');
            break;
        default: strChunk = Part(jpeg, bWithLength); break;
        }
        // The write fails once the client has gone. Returning false ends the stream and lets the
        // release callback run.
        if (!sink.write(strChunk.data(), strChunk.size()))
            return false;
        // Waits one period before httplib calls again. A stop makes this false and ends the
        // stream.
        return Pause(nPeriodMs);
    };
    res.set_chunked_content_provider(std::string("multipart/x-mixed-replace; boundary=") + kBoundary, fnProvider,
                                     [this](bool) { --m_nActive; });
}

} // namespace PlayerTest
