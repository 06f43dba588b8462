#pragma once

#include "CSimLockBook.h"
#include "CSimStreamHub.h"
#include "CSimVideoScene.h"

#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class DataSink;
}

namespace PyrandelSim {

// One multipart/x-mixed-replace answer: frames of a scene at a steady rate, each part a JPEG with
// Content-Type, Content-Length and X-Frame-Time (ms since 1970 of the instant shown). Live, it
// shows the present until the client leaves, or until a drop time has passed; as a recording it
// shows the instants from a window's start to its end, at real time times a speed, then closes
// the multipart body. Counted in the hub from construction to destruction.
// Used by one worker thread at a time (the library's content provider).
class CSimMjpegStream
{
public:
    static constexpr const char* kBoundary = "pyrandelframe";
    static constexpr int kJpegQuality = 70;

    struct SPlan
    {
        int m_nFps = 10;
        bool m_bRecorded = false; // a recording between m_nStartMs and m_nEndMs
        int64_t m_nStartMs = 0;
        int64_t m_nEndMs = 0;
        double m_dSpeed = 1.0;        // recorded seconds per real second
        double m_dDropAfterSec = 0.0; // live: cut the answer off after this long; 0 never
        // Live: when another user locks the channel, the answer ends with a last metadata part
        // {"event": "locked", "by": user} and the closing delimiter.
        std::shared_ptr<CSimLockBook::CViewer> m_pLockViewer;
        bool m_bIvs = false;          // an intelligent-video metadata part before each frame
    };

    // The answer's Content-Type.
    static std::string ContentType();

    // False in bEntered when the hub has shut down: the answer must not be started then.
    CSimMjpegStream(CSimStreamHub& hub, int nSocket, std::unique_ptr<CSimVideoScene> pScene, SPlan plan,
                    bool& bEntered);
    ~CSimMjpegStream();

    CSimMjpegStream(const CSimMjpegStream&) = delete;
    CSimMjpegStream& operator=(const CSimMjpegStream&) = delete;

    // One step of the content provider: waits for the next frame's time and writes it. False
    // ends the answer without its closing chunk (stop, drop, a client gone, no JPEG writer).
    bool Step(httplib::DataSink& sink);

    // Appends one part: delimiter, headers, the JPEG and the line end before the next delimiter.
    static void AppendPart(std::string& strOut, const QByteArray& jpeg, int64_t nFrameTimeMs);
    // Appends the last part of a stream ended by another user's lock, and the closing delimiter.
    static void AppendLockedEnd(std::string& strOut, const std::string& strUser);
    // Appends one metadata part (application/json) describing the frame that follows.
    static void AppendMetadataPart(std::string& strOut, const std::string& strJson);

private:
    // The instant the frame due at tDue shows: now when live; for a recording, the window's
    // start plus the time since the first frame on the frame grid (so recorded instants are
    // exact steps), times the speed. bLast when that reaches the window's end.
    int64_t FrameTime(CSimStreamHub::Clock::time_point tDue, bool& bLast) const;
    QString Stamp(int64_t nFrameTimeMs) const;

    CSimStreamHub& m_hub;
    uint64_t m_nTicket = 0;
    bool m_bEntered = false;
    std::unique_ptr<CSimVideoScene> m_pScene;
    const SPlan m_plan;
    const CSimStreamHub::Clock::duration m_period;
    CSimStreamHub::Clock::time_point m_tStart;
    CSimStreamHub::Clock::time_point m_tNext;
    bool m_bStarted = false;
    std::string m_strPart; // kept between frames so its buffer is reused
};

} // namespace PyrandelSim
