#pragma once

#include "CSimLockBook.h"
#include "CSimRtspTickets.h"

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-client.h>
#pragma pop_macro("signals")

#include <atomic>
#include <cstdint>
#include <memory>

namespace PyrandelSim {

class CSimEncodedClip;

// One RTSP session's picture source: the appsrc of its media, fed from the encoded loop of its channel, one
// access unit per Step() with a fresh timestamp. It starts at a key frame and, when the pipeline could not
// take frames for a while (the client paused before PLAY, or reads slowly), skips to the next key frame
// rather than sending a picture that cannot be decoded. A live session ends when another user locks its
// channel; a playback session ends after the frames of its window at its speed.
// Step() runs on the server's pacing thread; the appsrc callbacks and MarkGone() on GStreamer's threads.
class CSimRtspSession
{
public:
    CSimRtspSession(GstElement* pAppSrc, std::shared_ptr<CSimEncodedClip> pClip, CSimRtspTickets::SGrant grant,
                    std::shared_ptr<CSimLockBook::CViewer> pViewer, GstRTSPClient* pClient);
    ~CSimRtspSession();

    CSimRtspSession(const CSimRtspSession&) = delete;
    CSimRtspSession& operator=(const CSimRtspSession&) = delete;

    enum class EStep
    {
        Going,
        Finished, // the last frame and the end of stream are sent: close the connection once they are out
        Close,    // close the connection now (the channel was locked, the picture failed)
        Ended,    // the media is gone: forget the session
    };
    EStep Step();

    // The client's PLAY was answered: frames sent before reached nobody, so the next one sent is a key frame.
    void MarkPlaying() { m_bPlaying = true; }

    // The media was unprepared (TEARDOWN, the connection closed): the session has nothing left to do.
    void MarkGone() { m_bGone = true; }

    // The session's client (a new reference), null when it is gone.
    GstRTSPClient* Client() const;
    const CSimRtspTickets::SGrant& Grant() const { return m_grant; }
    // Frames a playback of this grant sends: its window at its speed, at the clip's frame rate.
    static uint64_t PlaybackFrames(const CSimRtspTickets::SGrant& grant);

private:
    static void OnNeedData(GstAppSrc*, guint, gpointer pDemand);
    static void OnEnoughData(GstAppSrc*, gpointer pDemand);
    EStep Push();
    void BackToKeyFrame();

    GstElement* const m_pAppSrc;
    const std::shared_ptr<CSimEncodedClip> m_pClip;
    const CSimRtspTickets::SGrant m_grant;
    const std::shared_ptr<CSimLockBook::CViewer> m_pViewer; // live only
    GWeakRef m_client;

    // Set from the appsrc's streaming thread; shared with its callbacks, which may outlive the session.
    struct SDemand
    {
        std::atomic<bool> m_bStarted{false}; // the appsrc asked for data once: pushing makes sense
        std::atomic<bool> m_bEnough{false};
    };
    const std::shared_ptr<SDemand> m_pDemand = std::make_shared<SDemand>();
    std::atomic<bool> m_bGone{false};
    std::atomic<bool> m_bPlaying{false};
    bool m_bPlayingSeen = false; // pacing thread
    // Pacing thread only.
    uint64_t m_nIndex = 0;
    bool m_bResync = true; // wait for a key frame
    bool m_bCapsSet = false;
    uint64_t m_nSent = 0;
    const uint64_t m_nTotal; // playback frames; 0 for live
};

} // namespace PyrandelSim
