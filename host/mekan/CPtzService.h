#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "mekan/CPtzExternal.h"
#include "mekan/CPtzRepeatFilter.h"
#include "orvex/CObservableService.h"
#include "orvex/CServiceThread.h"
#include "orvex/CSessionLookup.h"

namespace Orvex {
class CPlatformSession;
struct PlatformReply;
} // namespace Orvex

namespace Mekan {

class CPtzParam;

// The host's PTZ service: queues each request with a fresh sequence number and sends it to the
// platform's PTZ endpoints on its own thread, one after the other, each bounded by kRequestTimeoutMs.
// Failures, preset lists and preset results reach the observers on that thread (CPtzParam).
//
// The queue is bounded: a movement that has not been sent yet is replaced by a newer one of the same
// channel and kind (direction or lens), so a platform that stops answering cannot make a wheel storm
// or a drag pile up requests, and the latest wish (a stop above all) is what goes out. Beyond
// kMaxPending other requests are refused (0) with a log line.
// Thread-safe; the destructor stops the thread (a request on the wire finishes first, bounded by the
// time-out) and drops what is still queued.
class CPtzService : public Orvex::CObservableService<CPtzExternal>
{
public:
    using SessionProvider = Orvex::CSessionLookup::Provider;
    static const int kRequestTimeoutMs = 3000;
    static const size_t kMaxPending = 64;
    static const int kMaxSpeed = 8;

    CPtzService();
    ~CPtzService() override;

    // Where requests go; by default the session of the announced user manager.
    void SetSessionProvider(SessionProvider fnProvider);

    int PtzDirection(const std::string& strChannelCode, Direction_e eDirection, bool bStop, int nSpeed,
                     const std::string& strText) override;
    int PtzControl(const std::string& strChannelCode, Ptz_Operator_e eOperator, bool bStop, int nSpeed,
                   const std::string& strText) override;
    int QueryPrePoints(int nWndNo, const std::string& strChannelCode) override;
    int GotoPrePoint(const std::string& strChannelCode, int nNumber) override;
    int AddPrePoint(int nWndNo, const std::string& strChannelCode, const std::string& strName) override;

    // Requests queued and not yet sent.
    size_t PendingCount() const;

private:
    enum class EKind
    {
        Direction,
        Control,
        QueryPresets,
        GotoPreset,
        AddPreset
    };
    struct SCommand
    {
        int nSeq = 0;
        EKind eKind = EKind::Direction;
        std::string strChannel;
        int nValue = 0; // direction, operation or preset number
        bool bStop = false;
        int nSpeed = 1;
        int nWndNo = -1;
        std::string strName;
    };

    // A direction or lens operation: refused (0) without a channel, with an unknown value or speed.
    int EnqueueMovement(EKind eKind, const std::string& strChannelCode, int nValue, bool bKnown, bool bStop,
                        int nSpeed);
    int Enqueue(SCommand command);
    void Drain();
    void Execute(const SCommand& command);
    void ExecuteMovement(const Orvex::CPlatformSession& session, const SCommand& command);
    void ExecuteQuery(const Orvex::CPlatformSession& session, const SCommand& command);
    void ExecuteGoto(const Orvex::CPlatformSession& session, const SCommand& command);
    void ExecuteAdd(const Orvex::CPlatformSession& session, const SCommand& command);
    // strReason: the platform's own words for a refusal (its answer's "desc"), empty when it gave none.
    void NotifyFailure(const SCommand& command, int nResult, const std::string& strReason = std::string());
    std::shared_ptr<Orvex::CPlatformSession> FindSession() const;
    static int NextSeq();
    // 0 for success, else the platform's code, the HTTP status, or minus the transport error.
    static int ResultOf(const Orvex::PlatformReply& reply);

    mutable std::mutex m_mutex;
    std::deque<SCommand> m_dequePending;
    bool m_bDrainPosted = false;
    Orvex::CSessionLookup m_sessionLookup;
    CPtzRepeatFilter m_repeatFilter; // service thread only
    Orvex::CServiceThread m_thread;
};

} // namespace Mekan
