#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "orvex/BaseParam.h"

namespace Orvex {
class CPlatformSession;
struct PlatformReply;
} // namespace Orvex

namespace Lumora {

// The video locks the preview objects of one manager ask of the platform
// (POST /videoService/media/lock {"channel", "lock"}), and the platform's notice, inside a live stream,
// that another user locked the channel.
//
// Requests are sent in order on a thread of this object's own; each result goes to the manager's
// observers from that thread as Event_LockResult: result 0 or the answer's HTTP status (409 the channel
// is locked by another user, 404 unknown channel, ...; -1 without an answer), the preview's handle at the
// time of the request, the channel as code id and parameter 1 lock / 2 unlock.
//
// Thread-safe. The destructor still sends the requests already queued (an unlock must reach the platform
// when the client closes its cells on the way out), each within its time-out, then ends the thread.
class CPreviewLock
{
public:
    using NotifyFunction = std::function<void(const std::shared_ptr<Orvex::BaseParam>&)>;
    static constexpr int kRequestTimeoutMs = 5000;
    static constexpr int kParamLock = 1;
    static constexpr int kParamUnlock = 2;

    explicit CPreviewLock(NotifyFunction fnNotify);
    ~CPreviewLock();
    CPreviewLock(const CPreviewLock&) = delete;
    CPreviewLock& operator=(const CPreviewLock&) = delete;

    // Queues a lock (bLock) or unlock of strChannel for the preview nObjectHandle. 0 when queued; -1 for
    // an empty channel or without a logged-in session.
    int Request(std::shared_ptr<Orvex::CPlatformSession> pSession, const std::string& strChannel, int nObjectHandle,
                bool bLock);

    // The result reported for a reply (see above).
    static int ResultOf(const Orvex::PlatformReply& reply);
    // A metadata part of a live stream (JSON) that is the platform's notice {"event": "locked", "by": user}:
    // true with the user. Anything else, malformed text included, is not.
    static bool IsLockedNotice(const char* pData, size_t nSize, std::string& strBy);

private:
    void Run();

    NotifyFunction m_fnNotify;
    std::mutex m_mutex;
    std::condition_variable m_cvWake;
    std::deque<std::function<void()>> m_dequeTask;
    bool m_bStopping = false;
    std::thread m_thread; // started with the first request
};

} // namespace Lumora
