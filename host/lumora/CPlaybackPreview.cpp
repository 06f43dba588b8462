/*
 * A live preview that asks the platform for a recorded time window at a given speed rather than
 * the live stream. Start, end and speed sit under one mutex and are read together when the request
 * target and the URL query are built. The constructor stores them through SetPlaybackWindow. An
 * invalid window is only logged, and the members keep their defaults of 0, 0 and 1.0.
 */
#include "lumora/CPlaybackPreview.h"

#include <QByteArray>

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"

namespace Lumora {

namespace {

const char* const kPlaybackPath = "/videoService/media/playback";

} // namespace

CPlaybackPreview::CPlaybackPreview(std::shared_ptr<CPreviewContext> pContext, int64_t nStartTime, int64_t nEndTime,
                                   double dSpeed)
    : CLivePreview(std::move(pContext))
{
    // The manager checks the window before constructing, so this failure only arises for a preview
    // built directly.
    if (!SetPlaybackWindow(nStartTime, nEndTime, dSpeed))
        HOST_LOG_ERROR("playback %d: the window %lld..%lld at speed %g cannot be played", GetObjectHandle(),
                       static_cast<long long>(nStartTime), static_cast<long long>(nEndTime), dSpeed);
}

bool CPlaybackPreview::IsValidWindow(int64_t nStartTime, int64_t nEndTime, double dSpeed)
{
    // Start 0 is allowed and the end must be strictly later; both speed bounds are inclusive, so
    // 0.0625 and 64 are accepted.
    return nStartTime >= 0 && nEndTime > nStartTime && dSpeed >= kMinSpeed && dSpeed <= kMaxSpeed;
}

bool CPlaybackPreview::SetPlaybackWindow(int64_t nStartTime, int64_t nEndTime, double dSpeed)
{
    // Validated before taking the lock, so a rejected call leaves the previous window fully in
    // place.
    if (!IsValidWindow(nStartTime, nEndTime, dSpeed))
        return false;
    // Under the lock, so a reader on the player thread never combines the start of one window with
    // the end of another.
    std::lock_guard<std::mutex> lock(m_mutexWindow);
    m_nStartTime = nStartTime;
    m_nEndTime = nEndTime;
    m_dSpeed = dSpeed;
    return true;
}

int64_t CPlaybackPreview::GetStartTime() const
{
    std::lock_guard<std::mutex> lock(m_mutexWindow);
    return m_nStartTime;
}

int64_t CPlaybackPreview::GetEndTime() const
{
    std::lock_guard<std::mutex> lock(m_mutexWindow);
    return m_nEndTime;
}

double CPlaybackPreview::GetSpeed() const
{
    std::lock_guard<std::mutex> lock(m_mutexWindow);
    return m_dSpeed;
}

std::string CPlaybackPreview::BuildTarget(const std::string& strChannelId, int nStreamType) const
{
    // Held across the whole build so start, end and speed in the target all belong to the same
    // window.
    std::lock_guard<std::mutex> lock(m_mutexWindow);
    // The platform reads the speed as a plain number: no locale, no exponent for the allowed range.
    const std::string strSpeed = QByteArray::number(m_dSpeed, 'g', 6).toStdString();
    return std::string(kPlaybackPath) + "?"
           + Orvex::CPlatformSession::BuildQuery({{"channel", strChannelId},
                                                  {"stream", std::to_string(nStreamType)},
                                                  {"start", std::to_string(m_nStartTime)},
                                                  {"end", std::to_string(m_nEndTime)},
                                                  {"speed", strSpeed}});
}

} // namespace Lumora

namespace Lumora {

void CPlaybackPreview::FillUrlQuery(Orvex::CMediaUrlRequest::Query& query) const
{
    std::lock_guard<std::mutex> lock(m_mutexWindow);
    // The same window goes into the URL request's query, marked as playback, taken under the same
    // lock as BuildTarget.
    query.bPlayback = true;
    query.nStartTime = m_nStartTime;
    query.nEndTime = m_nEndTime;
    query.dSpeed = m_dSpeed;
}

} // namespace Lumora
