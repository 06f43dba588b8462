/*
 * Feeds one session's appsrc from a shared encoded loop. The pacing thread calls Step, which first
 * checks whether the media is gone or the channel is locked, then waits until the appsrc has asked
 * for data once, and otherwise hands over to Push for one access unit. Push skips to a key frame
 * whenever m_bResync is set, sets the caps once, and re-stamps a copy of each unit. The appsrc
 * callbacks only write the shared SDemand flags, which the next Step reads. Playback sessions
 * count the frames they send and end the stream at m_nTotal.
 */
#include "CSimRtspSession.h"

#include "CSimEncodedClip.h"

#include <cmath>
#include <iostream>

namespace PyrandelSim {

namespace {

// One frame's duration in nanoseconds, by integer division: 40 ms at 25 frames a second.
constexpr GstClockTime kFrameNs = GST_SECOND / CSimEncodedClip::kFps;

} // namespace

// m_nTotal reads m_grant, which is declared before it and so already holds the moved grant;
// m_pAppSrc takes its own reference, which the destructor drops.
CSimRtspSession::CSimRtspSession(GstElement* pAppSrc, std::shared_ptr<CSimEncodedClip> pClip,
                                 CSimRtspTickets::SGrant grant, std::shared_ptr<CSimLockBook::CViewer> pViewer,
                                 GstRTSPClient* pClient)
    : m_pAppSrc(GST_ELEMENT(gst_object_ref(pAppSrc)))
    , m_pClip(std::move(pClip))
    , m_grant(std::move(grant))
    , m_pViewer(std::move(pViewer))
    , m_nTotal(m_grant.m_bPlayback ? PlaybackFrames(m_grant) : 0)
{
    // Held weakly so the session does not keep a closed connection alive; Client() then returns
    // null.
    g_weak_ref_init(&m_client, pClient);
    GstAppSrcCallbacks callbacks = {};
    callbacks.need_data = &CSimRtspSession::OnNeedData;
    callbacks.enough_data = &CSimRtspSession::OnEnoughData;
    // The callbacks get a heap copy of the shared_ptr, deleted by the destroy notify, so the flags
    // they write stay valid even after the session is destroyed.
    gst_app_src_set_callbacks(GST_APP_SRC(m_pAppSrc), &callbacks, new std::shared_ptr<SDemand>(m_pDemand),
                              [](gpointer p) { delete static_cast<std::shared_ptr<SDemand>*>(p); });
}

CSimRtspSession::~CSimRtspSession()
{
    gst_object_unref(m_pAppSrc);
    g_weak_ref_clear(&m_client);
}

uint64_t CSimRtspSession::PlaybackFrames(const CSimRtspTickets::SGrant& grant)
{
    // Window over speed, rounded up to whole frames: 10 s at speed 2.0 is 5 s, or 125 frames at 25
    // fps. A zero-length window still gives 1.
    const double dSeconds = static_cast<double>(grant.m_nEndSec - grant.m_nStartSec) / grant.m_dSpeed;
    return std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(dSeconds * CSimEncodedClip::kFps)));
}

GstRTSPClient* CSimRtspSession::Client() const
{
    // g_weak_ref_get returns a new strong reference or null; the caller unrefs it. The const_cast
    // is needed because GLib takes a non-const GWeakRef.
    return static_cast<GstRTSPClient*>(g_weak_ref_get(const_cast<GWeakRef*>(&m_client)));
}

void CSimRtspSession::OnNeedData(GstAppSrc*, guint, gpointer pDemand)
{
    SDemand& demand = **static_cast<std::shared_ptr<SDemand>*>(pDemand);
    demand.m_bStarted = true;
    demand.m_bEnough = false;
}

void CSimRtspSession::OnEnoughData(GstAppSrc*, gpointer pDemand)
{
    (*static_cast<std::shared_ptr<SDemand>*>(pDemand))->m_bEnough = true;
}

CSimRtspSession::EStep CSimRtspSession::Step()
{
    if (m_bGone)
        return EStep::Ended;
    std::string strBy;
    if (m_pViewer && m_pViewer->LockedBy(strBy)) {
        std::cerr << "platform-sim: RTSP live session of " << m_grant.m_strChannel << " ended: locked by " << strBy
                  << std::endl;
        return EStep::Close;
    }
    // Until the appsrc has asked for data once, nothing is pushed and the session just stays
    // Going.
    if (!m_pDemand->m_bStarted)
        return EStep::Going;
    if (m_pDemand->m_bEnough) {
        // Frames are not taken: those skipped now leave the next ones undecodable until a key frame.
        m_bResync = true;
        return EStep::Going;
    }
    return Push();
}

void CSimRtspSession::BackToKeyFrame()
{
    // The key frame at or before the position, so that the first picture comes at once.
    for (int nBack = 0; nBack < CSimEncodedClip::kLoopFrames && m_nIndex > 0; ++nBack, --m_nIndex) {
        // Walks m_nIndex back at most one loop, stopping at index 0 or at the first key frame;
        // units not ready are passed over. The references each Unit returns are released.
        GstBuffer* pUnit = nullptr;
        GstCaps* pCaps = nullptr;
        bool bKey = false;
        if (m_pClip->Unit(m_nIndex, pUnit, bKey, pCaps) != CSimEncodedClip::EUnit::Ready)
            continue;
        gst_buffer_unref(pUnit);
        gst_caps_unref(pCaps);
        if (bKey)
            return;
    }
}

CSimRtspSession::EStep CSimRtspSession::Push()
{
    // Only once, on the first Push after PLAY: rewind to a key frame and also require one.
    if (m_bPlaying && !m_bPlayingSeen) {
        m_bPlayingSeen = true;
        BackToKeyFrame();
        m_bResync = true;
    }
    // At most one loop's worth of looking for a key frame per step.
    for (int nLook = 0; nLook < CSimEncodedClip::kLoopFrames; ++nLook) {
        GstBuffer* pUnit = nullptr;
        GstCaps* pCaps = nullptr;
        bool bKey = false;
        switch (m_pClip->Unit(m_nIndex, pUnit, bKey, pCaps)) {
        case CSimEncodedClip::EUnit::Failed: return EStep::Close;
        // The unit is not encoded yet: the same index is tried again on the next step.
        case CSimEncodedClip::EUnit::NotYet: return EStep::Going;
        case CSimEncodedClip::EUnit::Ready: break;
        }
        // While resyncing, non-key units are dropped and the index moves on. With no key frame in
        // a whole loop, the step ends Going and the search goes on next time.
        if (m_bResync && !bKey) {
            gst_buffer_unref(pUnit);
            gst_caps_unref(pCaps);
            ++m_nIndex;
            continue;
        }
        m_bResync = false;
        if (!m_bCapsSet) {
            gst_app_src_set_caps(GST_APP_SRC(m_pAppSrc), pCaps);
            m_bCapsSet = true;
        }
        gst_caps_unref(pCaps);
        // The same bytes with the session's own timing: appsrc stamps it with the pipeline's running time.
        GstBuffer* pOut = gst_buffer_copy(pUnit);
        gst_buffer_unref(pUnit);
        GST_BUFFER_PTS(pOut) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DTS(pOut) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(pOut) = kFrameNs;
        const GstFlowReturn eFlow = gst_app_src_push_buffer(GST_APP_SRC(m_pAppSrc), pOut);
        // The appsrc no longer takes data; the session ends without closing the connection.
        if (eFlow != GST_FLOW_OK)
            return EStep::Ended;
        ++m_nIndex;
        // Live sessions have m_nTotal 0 and never finish. For a total of 125, the 125th push sends
        // end of stream and returns Finished.
        if (m_nTotal > 0 && ++m_nSent >= m_nTotal) {
            gst_app_src_end_of_stream(GST_APP_SRC(m_pAppSrc));
            return EStep::Finished;
        }
        return EStep::Going;
    }
    return EStep::Going;
}

} // namespace PyrandelSim
