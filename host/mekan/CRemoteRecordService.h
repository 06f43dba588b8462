#pragma once
#include <functional>
#include <memory>
#include <string>

#include "mekan/CDeviceFunctionExternal.h"
#include "orvex/CServiceThread.h"

namespace Orvex {
class BaseParam;
class CPlatformSession;
struct PlatformReply;
} // namespace Orvex

namespace Mekan {

// Remote recording through the platform: POST /videoService/record/device/start
// {"channel", "streamType", "duration"} and .../stop {"channel", "streamType"}. Requests run one after
// another on the service's own thread; each call's result goes to fnNotify on that thread as a
// CDeviceFunctionParam (event 9 start, 10 stop), also for calls refused before any request.
// Calls are thread-safe; the destructor ends the thread (results not yet delivered are dropped).
class CRemoteRecordService : public CDeviceFunctionExternal
{
public:
    using NotifyFn = std::function<void(const std::shared_ptr<Orvex::BaseParam>&)>;
    static constexpr int kRequestTimeoutMs = 10000;
    static constexpr int kMaxDurationSec = 7 * 24 * 3600;

    CRemoteRecordService(std::shared_ptr<Orvex::CPlatformSession> pSession, NotifyFn fnNotify);
    ~CRemoteRecordService() override;

    int StartRecord(std::string strChannelId, int nStreamType, int nDuration, std::string strText,
                    const std::string& strModule) override;
    int StopRecord(std::string strChannelId, int nStreamType, bool bReserved, const std::string& strModule) override;
    int StopRecord(const std::string& strModule, const std::string& strChannelId, int nStreamType,
                   int nReserved) override;

    // The result a reply stands for: 0 for success, the platform's code when it refused (its envelope
    // code, else the HTTP status), CDeviceFunctionParam::kResultNoAnswer when no answer came.
    static int ResultOf(const Orvex::PlatformReply& reply);

private:
    // Runs fnRequest on the thread and notifies its result, or notifies nRefusal at once (still from the
    // thread) when nRefusal is not 0.
    int Queue(int nEvent, const std::string& strChannelId, int nStreamType, int nRefusal,
              std::function<int()> fnRequest);
    int Send(const char* szPath, const std::string& strBody) const;

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    NotifyFn m_fnNotify;
    Orvex::CServiceThread m_thread;
};

} // namespace Mekan
