/*
 * Sends remote recording start and stop requests to the platform as JSON POSTs and reports each
 * call's outcome through the notify callback. Every call that the thread accepts becomes a task on
 * the service's own thread, even a call refused for bad arguments, so results come one after
 * another and from that thread. The value returned to the caller only says whether the task was
 * queued and its arguments passed.
 */
#include "mekan/CRemoteRecordService.h"

#include <json/json.h>

#include "kvl/HostLog.h"
#include "mekan/CDeviceFunctionParam.h"
#include "orvex/CPlatformSession.h"

namespace Mekan {

namespace {

constexpr int kRefusedArgument = 1400; // what the platform answers for bad parameters, decided here

std::string Compact(const Json::Value& body)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, body);
}

// Stream types 1 to 3 are accepted; 0 or 4 is refused.
bool IsStreamType(int nStreamType)
{
    return nStreamType >= 1 && nStreamType <= 3;
}

} // namespace

CRemoteRecordService::CRemoteRecordService(std::shared_ptr<Orvex::CPlatformSession> pSession, NotifyFn fnNotify)
    : m_pSession(std::move(pSession))
    , m_fnNotify(std::move(fnNotify))
    , m_thread("mekan-device-function")
{
    m_thread.Start();
}

CRemoteRecordService::~CRemoteRecordService()
{
    m_thread.Stop();
}

int CRemoteRecordService::ResultOf(const Orvex::PlatformReply& reply)
{
    if (!reply.HasAnswer())
        return CDeviceFunctionParam::kResultNoAnswer;
    if (reply.IsSuccess())
        return 0;
    // API codes other than 0 and 1000 are passed on unchanged. Otherwise the HTTP status decides:
    // a non-2xx status is the result (503 gives 503), while a 2xx status on a reply that is not a
    // success maps to kResultNoAnswer.
    const int nCode = reply.GetApiCode();
    if (nCode != 0 && nCode != 1000)
        return nCode;
    return reply.nHttpStatus >= 200 && reply.nHttpStatus < 300 ? CDeviceFunctionParam::kResultNoAnswer
                                                               : reply.nHttpStatus;
}

int CRemoteRecordService::StartRecord(std::string strChannelId, int nStreamType, int nDuration, std::string strText,
                                      const std::string& strModule)
{
    (void)strText; // a description for the caller's own use; the platform takes none
    int nRefusal = 0;
    // Duration must be 1 to kMaxDurationSec (604800 s). A refused call still builds a body and
    // queues a task, which skips the request and notifies kRefusedArgument.
    if (strChannelId.empty() || !IsStreamType(nStreamType) || nDuration <= 0 || nDuration > kMaxDurationSec) {
        HOST_LOG_ERROR("remote record start refused: channel '%s', stream %d, duration %d s (module %s)",
                       strChannelId.c_str(), nStreamType, nDuration, strModule.c_str());
        nRefusal = kRefusedArgument;
    }
    Json::Value body(Json::objectValue);
    body["channel"] = strChannelId;
    body["streamType"] = nStreamType;
    // The platform takes the duration as text of whole seconds.
    body["duration"] = std::to_string(nDuration);
    const std::string strBody = Compact(body);
    return Queue(CDeviceFunctionParam::kEventRecordStart, strChannelId, nStreamType, nRefusal,
                 [this, strBody] { return Send("/videoService/record/device/start", strBody); });
}

int CRemoteRecordService::StopRecord(std::string strChannelId, int nStreamType, bool bReserved,
                                     const std::string& strModule)
{
    (void)bReserved;
    int nRefusal = 0;
    if (strChannelId.empty() || !IsStreamType(nStreamType)) {
        HOST_LOG_ERROR("remote record stop refused: channel '%s', stream %d (module %s)", strChannelId.c_str(),
                       nStreamType, strModule.c_str());
        nRefusal = kRefusedArgument;
    }
    Json::Value body(Json::objectValue);
    body["channel"] = strChannelId;
    body["streamType"] = nStreamType;
    const std::string strBody = Compact(body);
    return Queue(CDeviceFunctionParam::kEventRecordStop, strChannelId, nStreamType, nRefusal,
                 [this, strBody] { return Send("/videoService/record/device/stop", strBody); });
}

int CRemoteRecordService::StopRecord(const std::string& strModule, const std::string& strChannelId, int nStreamType,
                                     int nReserved)
{
    (void)nReserved;
    // This overload only reorders its arguments; the reserved value is dropped and false is passed
    // on.
    return StopRecord(strChannelId, nStreamType, false, strModule);
}

int CRemoteRecordService::Queue(int nEvent, const std::string& strChannelId, int nStreamType, int nRefusal,
                                std::function<int()> fnRequest)
{
    // The task holds copies of the channel, the event and the request, so the caller's strings may
    // go away once Queue returns. It also holds this, which is why the destructor stops the thread
    // first.
    const bool bPosted = m_thread.Post([this, nEvent, strChannelId, nStreamType, nRefusal, fnRequest] {
        const int nResult = nRefusal != 0 ? nRefusal : fnRequest();
        if (nResult != 0)
            HOST_LOG_ERROR("remote record %s of channel %s, stream %d: result %d",
                           nEvent == CDeviceFunctionParam::kEventRecordStart ? "start" : "stop", strChannelId.c_str(),
                           nStreamType, nResult);
        if (m_fnNotify)
            m_fnNotify(std::make_shared<CDeviceFunctionParam>(nEvent, nResult, strChannelId, nStreamType));
    });
    if (!bPosted)
        HOST_LOG_ERROR("remote record request of channel %s dropped: the service is closing", strChannelId.c_str());
    // Returns 0 only when the task was posted and the arguments passed; otherwise it returns -1.
    // When the thread refuses the task, no notice is sent at all.
    return bPosted && nRefusal == 0 ? 0 : -1;
}

int CRemoteRecordService::Send(const char* szPath, const std::string& strBody) const
{
    // Without a session, the request counts as unanswered, just like a transport failure.
    if (!m_pSession)
        return CDeviceFunctionParam::kResultNoAnswer;
    const Orvex::PlatformReply reply = m_pSession->Request("POST", szPath, {}, strBody, true, kRequestTimeoutMs);
    // Only transport failures are logged here; refusals are logged by the task along with their
    // code.
    if (!reply.HasAnswer())
        HOST_LOG_ERROR("%s: %s", szPath, reply.strMessage.c_str());
    return ResultOf(reply);
}

} // namespace Mekan
