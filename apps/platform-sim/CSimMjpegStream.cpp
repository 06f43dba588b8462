/*
 * Produces one multipart MJPEG answer, frame by frame. The constructor joins the stream hub and
 * fixes the frame period. Each Step call waits on the hub for the next slot, checks for a drop or
 * a lock, renders the scene's JPEG for the instant FrameTime chooses and writes the part to the
 * sink. Enter and Leave on the hub bracket the object's life, and the plan stays fixed from
 * construction.
 */
#include "CSimMjpegStream.h"

#include "CSimIvsMetadata.h"

#include <httplib.h>
#include <json/json.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace PyrandelSim {

namespace {

int64_t NowMs()
{
    // Wall-clock milliseconds since 1970, the instant a live frame shows.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string CSimMjpegStream::ContentType()
{
    return std::string("multipart/x-mixed-replace; boundary=") + kBoundary;
}

CSimMjpegStream::CSimMjpegStream(CSimStreamHub& hub, int nSocket, std::unique_ptr<CSimVideoScene> pScene, SPlan plan,
                                 bool& bEntered)
    : m_hub(hub)
    , m_pScene(std::move(pScene))
    , m_plan(plan)
    , m_period(std::chrono::duration_cast<CSimStreamHub::Clock::duration>(
          std::chrono::duration<double>(1.0 / std::max(plan.m_nFps, 1))))
{
    // The ticket that Enter fills in is the one the destructor later passes to Leave.
    m_bEntered = m_hub.Enter(nSocket, m_nTicket);
    bEntered = m_bEntered;
}

CSimMjpegStream::~CSimMjpegStream()
{
    // Leave runs only after a successful Enter.
    if (m_bEntered)
        m_hub.Leave(m_nTicket);
}

void CSimMjpegStream::AppendPart(std::string& strOut, const QByteArray& jpeg, int64_t nFrameTimeMs)
{
    strOut += "--";
    strOut += kBoundary;
    // Content-Length counts only the JPEG; the CRLF after it belongs to the next delimiter line.
    strOut += "\r\nContent-Type: image/jpeg\r\nContent-Length: ";
    strOut += std::to_string(jpeg.size());
    strOut += "\r\nX-Frame-Time: ";
    strOut += std::to_string(nFrameTimeMs);
    strOut += "\r\n\r\n";
    strOut.append(jpeg.constData(), static_cast<size_t>(jpeg.size()));
    strOut += "\r\n";
}

void CSimMjpegStream::AppendLockedEnd(std::string& strOut, const std::string& strUser)
{
    Json::Value notice(Json::objectValue);
    notice["event"] = "locked";
    notice["by"] = strUser;
    Json::StreamWriterBuilder builder;
    // Compact one-line JSON, with non-ASCII user names written as UTF-8 rather than escaped.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    AppendMetadataPart(strOut, Json::writeString(builder, notice));
    strOut += "--";
    strOut += kBoundary;
    strOut += "--\r\n";
}

void CSimMjpegStream::AppendMetadataPart(std::string& strOut, const std::string& strJson)
{
    strOut += "--";
    strOut += kBoundary;
    strOut += "\r\nContent-Type: application/json\r\nContent-Length: ";
    strOut += std::to_string(strJson.size());
    strOut += "\r\n\r\n";
    strOut += strJson;
    strOut += "\r\n";
}

int64_t CSimMjpegStream::FrameTime(CSimStreamHub::Clock::time_point tDue, bool& bLast) const
{
    bLast = false;
    if (!m_plan.m_bRecorded)
        return NowMs();
    // Example: start 1000 ms, speed 2, and a frame due 500 ms after the first give 1000 played ms,
    // so the frame shows 2000. Once that reaches the window's end, the frame shows the end exactly
    // and is the last.
    const double dPlayedMs = std::chrono::duration<double, std::milli>(tDue - m_tStart).count() * m_plan.m_dSpeed;
    const int64_t nFrameMs = m_plan.m_nStartMs + std::llround(dPlayedMs);
    if (nFrameMs < m_plan.m_nEndMs)
        return nFrameMs;
    bLast = true;
    return m_plan.m_nEndMs;
}

QString CSimMjpegStream::Stamp(int64_t nFrameTimeMs) const
{
    const QString strTime =
        QDateTime::fromMSecsSinceEpoch(nFrameTimeMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // fromMSecsSinceEpoch gives local time here; recordings carry a REC prefix.
    return m_plan.m_bRecorded ? QStringLiteral("REC ") + strTime : strTime;
}

bool CSimMjpegStream::Step(httplib::DataSink& sink)
{
    // The clock starts at the first Step rather than at construction, so the first frame goes out
    // at once.
    if (!m_bStarted) {
        m_bStarted = true;
        m_tStart = CSimStreamHub::Clock::now();
        m_tNext = m_tStart;
    }
    // When the hub stops waiting, the answer ends at once with no closing delimiter.
    if (!m_hub.WaitUntil(m_tNext))
        return false;
    const auto tNow = CSimStreamHub::Clock::now();
    // A camera whose stream breaks off: no closing delimiter, no last chunk, the connection cut.
    if (m_plan.m_dDropAfterSec > 0.0 && tNow - m_tStart >= std::chrono::duration<double>(m_plan.m_dDropAfterSec))
        return false;

    std::string strLockedBy;
    // The lock is checked before rendering, so another user's lock yields the notice instead of
    // another frame. That answer ends properly, with done and true.
    if (m_plan.m_pLockViewer && m_plan.m_pLockViewer->LockedBy(strLockedBy)) {
        m_strPart.clear();
        AppendLockedEnd(m_strPart, strLockedBy);
        if (!sink.write(m_strPart.data(), m_strPart.size()))
            return false;
        sink.done();
        return true;
    }

    bool bLast = false;
    const int64_t nFrameMs = FrameTime(m_tNext, bLast);
    // The frame is rendered for the grid slot m_tNext, not for tNow.
    const QByteArray& jpeg = m_pScene->Jpeg(nFrameMs, Stamp(nFrameMs), kJpegQuality);
    if (jpeg.isEmpty())
        return false;
    m_strPart.clear();
    // With IVS on, the metadata part comes before the JPEG it describes, in the same write.
    if (m_plan.m_bIvs)
        AppendMetadataPart(m_strPart, CSimIvsMetadata::Part(m_pScene->Figures(nFrameMs), nFrameMs));
    AppendPart(m_strPart, jpeg, nFrameMs);
    // The closing delimiter goes out in the same write as the last frame.
    if (bLast)
        m_strPart += std::string("--") + kBoundary + "--\r\n";
    if (!sink.write(m_strPart.data(), m_strPart.size()))
        return false;
    if (bLast) {
        sink.done();
        return true;
    }
    // Frames keep to a fixed grid; a stream that fell behind (a slow reader, a busy machine)
    // starts a new grid instead of sending a burst to catch up.
    m_tNext += m_period;
    // Example at 100 ms: a slot at 1000 moves to 1100. If that frame finished at 1350, the next
    // slot is 1450 and the missed slots are skipped.
    if (m_tNext < tNow)
        m_tNext = tNow + m_period;
    return true;
}

} // namespace PyrandelSim
